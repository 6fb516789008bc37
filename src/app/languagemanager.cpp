#include "languagemanager.h"

#include "apppaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTranslator>

namespace {

const QString german = QStringLiteral("de");

// The installed translator and the language it shows; GUI thread only.
QPointer<QTranslator> installedTranslator;
QString shownLanguage = german;

QString tableFile(const QString& language)
{
    const QString dir = LanguageManager::translationsDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/parlenta_") + language + QStringLiteral(".qm");
}

bool hasTable(const QString& language)
{
    if (language == german || !LanguageManager::languageCodes().contains(language))
        return false;
    const QString file = tableFile(language);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// "de-CH", "de_AT", "sv" -> "de", "de", "sv".
QString languagePart(const QString& name)
{
    qsizetype cut = 0;
    while (cut < name.size() && name.at(cut).isLetter())
        ++cut;
    return name.left(cut).toLower();
}

} // namespace

namespace LanguageManager {

QStringList languageCodes()
{
    return {german, QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("sv")};
}

QString translationsDir()
{
    const QString resources = AppPaths::resourcesDir();
    return resources.isEmpty() ? QString() : resources + QStringLiteral("/translations");
}

QString resolve(const QString& code, const QStringList& systemLanguages)
{
    if (code == german || hasTable(code))
        return code;
    for (const QString& name : systemLanguages) {
        const QString language = languagePart(name);
        if (language == german || hasTable(language))
            return language;
    }
    return german;
}

QString setLanguage(const QString& code)
{
    const QString language = resolve(code);
    if (language == shownLanguage)
        return shownLanguage;

    QTranslator* next = nullptr;
    if (language != german) {
        next = new QTranslator(QCoreApplication::instance());
        if (!next->load(tableFile(language)) || next->isEmpty()) {
            delete next;
            next = nullptr;
        }
    }
    // Install the new table before removing the old one, so no lookup in
    // between falls back to German needlessly.
    if (next)
        QCoreApplication::installTranslator(next);
    if (installedTranslator) {
        QCoreApplication::removeTranslator(installedTranslator);
        delete installedTranslator;
    }
    installedTranslator = next;
    shownLanguage = next ? language : german;
    return shownLanguage;
}

QString currentLanguage()
{
    return shownLanguage;
}

QLocale locale(const QString& code)
{
    if (code == QStringLiteral("system"))
        return QLocale::system();
    return QLocale(code);
}

} // namespace LanguageManager
