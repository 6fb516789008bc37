#include "format.h"

#include <QLocale>

namespace Format {

QString date(const QDateTime& date)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(date.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace Format
