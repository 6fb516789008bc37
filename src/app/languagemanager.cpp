#include "languagemanager.h"

#include "apppaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

const QString german = QStringLiteral("de");

// The installed translator and the language it shows; GUI thread only.
QPointer<QTranslator> installedTranslator;
QString shownLanguage = german;

// Qt's own table and the language it was chosen for; empty before the first
// setLanguage(). GUI thread only.
QPointer<QTranslator> installedQtTranslator;
QString qtLanguage;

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

// Puts `next` in place of `installed`: the new table is installed before the
// old one goes, so no lookup in between falls back needlessly.
void replaceTranslator(QPointer<QTranslator>& installed, QTranslator* next)
{
    if (next)
        QCoreApplication::installTranslator(next);
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = next;
}

// Qt's own texts in `language` (standard buttons, the file dialogs): the
// catalogue "qt_<code>.qm" in Qt's translations folder, which pulls in the
// modules' tables, else "qtbase_<code>.qm". None for English, Qt's source
// language, whose tables are empty, and none when Qt's tables are not there.
QTranslator* loadQtTable(const QString& language)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& prefix : {QStringLiteral("qt_"), QStringLiteral("qtbase_")}) {
        auto* table = new QTranslator(QCoreApplication::instance());
        if (table->load(prefix + language, dir) && !table->isEmpty())
            return table;
        delete table;
    }
    return nullptr;
}

void showQtTexts(const QString& language)
{
    if (language == qtLanguage)
        return;
    replaceTranslator(installedQtTranslator, loadQtTable(language));
    qtLanguage = language;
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
    if (language != shownLanguage) {
        QTranslator* next = nullptr;
        if (language != german) {
            next = new QTranslator(QCoreApplication::instance());
            if (!next->load(tableFile(language)) || next->isEmpty()) {
                delete next;
                next = nullptr;
            }
        }
        replaceTranslator(installedTranslator, next);
        shownLanguage = next ? language : german;
    }
    // Qt's own texts follow the language our texts show in.
    showQtTexts(shownLanguage);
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
