// A language switch reaches live widgets at once, without a restart.
#include "apppaths.h"
#include "languagemanager.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Sets its text from the lookup, and again whenever the language changes, the
// way every view of the program does.
class RetranslatingLabel : public QLabel {
public:
    explicit RetranslatingLabel(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        retranslate();
    }

    int retranslations = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++retranslations;
            retranslate();
        }
        QLabel::changeEvent(event);
    }

private:
    void retranslate() { setText(loc::tr("Der Schlüssel enthält unzulässige Zeichen.")); }
};

} // namespace

TEST(LanguageSwitch, LiveWidgetChangesTextWithoutRestart)
{
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("en"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new RetranslatingLabel; // a child, as in a real window
    layout->addWidget(label);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(label->text(), QStringLiteral("The key contains characters that are not allowed."));

    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label->text() == QStringLiteral("La clé contient des caractères non autorisés."); }, 5000))
        << label->text().toStdString();

    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label->text() == QStringLiteral("Der Schlüssel enthält unzulässige Zeichen."); }, 5000))
        << label->text().toStdString();

    // Choosing the language already shown sends no change.
    QCoreApplication::sendPostedEvents();
    const int before = label->retranslations;
    LanguageManager::setLanguage(QStringLiteral("de"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(label->retranslations, before);
}

TEST(LanguageSwitch, StandardButtonsSpeakTheAppLanguage)
{
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("de")), QStringLiteral("de"));

    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    buttons.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&buttons));
    QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel);
    QPushButton* save = buttons.button(QDialogButtonBox::Save);
    EXPECT_EQ(cancel->text().toStdString(), "Abbrechen");
    EXPECT_EQ(save->text().toStdString(), "Speichern");

    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("Cancel"); }, 5000))
        << cancel->text().toStdString();
    EXPECT_EQ(save->text().toStdString(), "Save");

    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("Annuler"); }, 5000))
        << cancel->text().toStdString();
    LanguageManager::setLanguage(QStringLiteral("de"));
}
