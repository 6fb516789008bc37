#pragma once
// Chooses the language of every text lookup (loc::tr, loc::format) while the
// program runs. German texts are their own keys, so German needs no table;
// English, French and Swedish load "parlenta_<code>.qm" from the translations
// folder among the resources. A key missing from the chosen table shows as
// the German key.
//
// A switch takes effect at once: the new table's translator is installed and
// the old one removed, Qt then sends QEvent::LanguageChange to every widget,
// and widgets set their texts again in changeEvent(). Process-wide state,
// changed on the GUI thread only; lookups themselves may run on any thread
// (Qt guards its translator list).

#include <QLocale>
#include <QString>
#include <QStringList>

namespace LanguageManager {

// The setting's values besides "system": the German keys and the three tables.
QStringList languageCodes(); // {"de", "en", "fr", "sv"}

// Where the compiled tables lie: "<resources>/translations"; empty without a
// resources folder.
QString translationsDir();

// The language whose texts show for the setting `code`: "de", "en", "fr" or
// "sv". "de" is German; "en", "fr" and "sv" are themselves when their table
// exists. "system", an empty or unknown code, and a code whose table is
// missing follow the system: the first of its preferred languages (most
// preferred first, as QLocale::uiLanguages() lists them, "de-CH" counts as
// "de") that is German or has a table; German when none of them is.
QString resolve(const QString& code, const QStringList& systemLanguages = QLocale::system().uiLanguages());

// Applies the setting `code` (see resolve()) and answers the language now
// shown. Does nothing when that language already shows. A table that cannot
// be loaded leaves the German keys. Qt's own texts (standard buttons, the
// file dialogs) follow the language shown, from Qt's translations folder
// (QLibraryInfo::TranslationsPath); where Qt has no table for it they stay
// English.
QString setLanguage(const QString& code);

// The language now shown: "de" until setLanguage() chose another.
QString currentLanguage();

// The locale of the windows for the setting `code`: the system's locale for
// "system", else the locale named by the code.
QLocale locale(const QString& code);

} // namespace LanguageManager
