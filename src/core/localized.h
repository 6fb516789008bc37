#pragma once
// The string lookup every subsystem uses. A German user-interface text is its
// own key (context "Parlenta"); without a translation the key itself shows.
// Keys must be single string literals so that the translation check finds them.
//
// Formats are filled by our own substitution, never by printf: a faulty
// translation can only show a wrong text, never crash. Placeholders: %d, %ld,
// %lld, %s, %@ take the next value; %1$d, %2$@ ... take a numbered value; %%
// is a percent sign. A placeholder without a value shows as nothing.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace loc {

QString tr(const char* germanKey);

// Looks up the format and fills its placeholders with the values in order.
QString format(const char* germanKey, const QVariantList& values);

// Fills an already looked-up (or plain) format; used by format() and by tests.
QString fill(const QString& format, const QVariantList& values);

} // namespace loc
