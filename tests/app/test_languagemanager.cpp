#include "apppaths.h"
#include "languagemanager.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const keyWithTable = "Der Schlüssel enthält unzulässige Zeichen.";
const char* const keyWithoutTable = "Diesen Text gibt es in keiner Tabelle.";

// Switches back to German and to the build's resources after each test.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(buildResources + QStringLiteral("/translations/parlenta_fr.qm")))
            << "the translations are not built";
        AppPaths::setResourcesDirForTesting(buildResources);
    }
    void TearDown() override
    {
        AppPaths::setResourcesDirForTesting(buildResources);
        LanguageManager::setLanguage(QStringLiteral("de"));
    }

    // Resources holding only the given tables (copied from the build), or a
    // broken file for "broken".
    QString resourcesWith(const QStringList& languages, bool broken = false)
    {
        const QString dir = temp.path() + QStringLiteral("/translations");
        QDir().mkpath(dir);
        for (const QString& language : languages) {
            const QString name = QStringLiteral("/parlenta_") + language + QStringLiteral(".qm");
            if (broken) {
                QFile file(dir + name);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a translation table");
            } else {
                EXPECT_TRUE(QFile::copy(buildResources + QStringLiteral("/translations") + name, dir + name));
            }
        }
        return temp.path();
    }

    const QString buildResources
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta"));
    QTemporaryDir temp;
};

QString lookup()
{
    return loc::tr(keyWithTable);
}

} // namespace

TEST_F(LanguageManagerTest, LookupAnswersChosenTableOrGermanKey)
{
    struct Case {
        const char* code;
        const char* shown;
        QString text;
    };
    const Case cases[] = {
        {"en", "en", QStringLiteral("The key contains characters that are not allowed.")},
        {"fr", "fr", QStringLiteral("La clé contient des caractères non autorisés.")},
        {"sv", "sv", QStringLiteral("Nyckeln innehåller otillåtna tecken.")},
        {"de", "de", QString::fromUtf8(keyWithTable)},
        {"en", "en", QStringLiteral("The key contains characters that are not allowed.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::setLanguage(QString::fromUtf8(c.code)), QString::fromUtf8(c.shown));
        EXPECT_EQ(LanguageManager::currentLanguage(), QString::fromUtf8(c.shown));
        EXPECT_EQ(lookup(), c.text) << c.code;
        EXPECT_EQ(loc::tr(keyWithoutTable), QString::fromUtf8(keyWithoutTable)) << c.code;
    }
    // Exactly one table is installed at a time: back to German shows the key.
    LanguageManager::setLanguage(QStringLiteral("de"));
    EXPECT_EQ(lookup(), QString::fromUtf8(keyWithTable));
}

TEST_F(LanguageManagerTest, SystemFollowsFirstPreferredLanguageWeHave)
{
    struct Case {
        const char* code;
        QStringList system;
        const char* shown;
    };
    const Case cases[] = {
        {"system", {QStringLiteral("fr-FR"), QStringLiteral("fr"), QStringLiteral("en")}, "fr"},
        {"system", {QStringLiteral("ja-JP"), QStringLiteral("sv-SE"), QStringLiteral("en")}, "sv"},
        {"system", {QStringLiteral("de-CH"), QStringLiteral("en-US")}, "de"},
        {"system", {QStringLiteral("en_GB")}, "en"},
        {"system", {QStringLiteral("ja-JP"), QStringLiteral("zh-Hans")}, "de"},
        {"system", {QStringLiteral("C")}, "de"},
        {"system", {}, "de"},
        {"", {QStringLiteral("sv")}, "sv"},
        {"ja", {QStringLiteral("en-US")}, "en"}, // a code without a table behaves like "system"
        {"EN", {QStringLiteral("fr")}, "fr"},
        {"de", {QStringLiteral("en-US")}, "de"}, // a choice overrides the system
        {"sv", {QStringLiteral("en-US")}, "sv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::resolve(QString::fromUtf8(c.code), c.system), QString::fromUtf8(c.shown))
            << c.code << " " << c.system.join(u',').toStdString();
}

TEST_F(LanguageManagerTest, MissingOrBrokenTable)
{
    // Only French is there: Swedish behaves like "system".
    AppPaths::setResourcesDirForTesting(resourcesWith({QStringLiteral("fr")}));
    EXPECT_EQ(LanguageManager::resolve(QStringLiteral("sv"), {QStringLiteral("fr-CA")}), QStringLiteral("fr"));
    EXPECT_EQ(LanguageManager::resolve(QStringLiteral("sv"), {QStringLiteral("sv-SE")}), QStringLiteral("de"));

    // No resources at all: German everywhere.
    AppPaths::setResourcesDirForTesting(QString());
    EXPECT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("de"));
    EXPECT_EQ(lookup(), QString::fromUtf8(keyWithTable));

    // A table that does not load leaves the earlier one out and shows German.
    AppPaths::setResourcesDirForTesting(buildResources);
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    AppPaths::setResourcesDirForTesting(resourcesWith({QStringLiteral("en")}, true));
    EXPECT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("de"));
    EXPECT_EQ(lookup(), QString::fromUtf8(keyWithTable));
}

TEST_F(LanguageManagerTest, QtsOwnTextsFollowTheLanguageShown)
{
    // Qt's standard buttons and file dialogs look up their texts in Qt's own
    // tables, which must switch with ours.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    struct Case {
        const char* code;
        const char* cancel;
    };
    const Case cases[] = {
        {"de", "Abbrechen"}, {"en", "Cancel"},  {"fr", "Annuler"},
        {"de", "Abbrechen"}, {"fr", "Annuler"}, {"en", "Cancel"},
    };
    for (const Case& c : cases) {
        LanguageManager::setLanguage(QString::fromUtf8(c.code));
        EXPECT_EQ(cancel().toStdString(), c.cancel) << c.code;
    }

    // Our table missing: German shows, and so do Qt's texts.
    AppPaths::setResourcesDirForTesting(QString());
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("fr")), QStringLiteral("de"));
    EXPECT_EQ(cancel().toStdString(), "Abbrechen");
}

TEST(LanguageManagerLocale, SystemOrNamedLocale)
{
    EXPECT_EQ(LanguageManager::locale(QStringLiteral("system")), QLocale::system());
    EXPECT_EQ(LanguageManager::locale(QStringLiteral("fr")).language(), QLocale::French);
    EXPECT_EQ(LanguageManager::locale(QStringLiteral("sv")).language(), QLocale::Swedish);
    EXPECT_EQ(LanguageManager::locale(QStringLiteral("de")).language(), QLocale::German);
}
