#pragma once
// The one display form of a date, of a time as minutes and seconds, and of a
// number with fixed decimals across the user interface and the exports.
// Pure; any thread.

#include <QDateTime>
#include <QString>

namespace Format {

// "dd.MM.yyyy HH:mm" in the German locale and local time; the seconds are
// dropped, never rounded ("05.01.2026 09:26").
QString date(const QDateTime& date);

// "m:ss" of a time in milliseconds, the seconds truncated: minutes are not
// limited to 59 (75 minutes show as "75:00"), a negative time counts as 0.
QString minutesSeconds(qint64 ms);

// The value with the given number of decimal places (0 to 17), exactly as
// printf's "%.<n>f" in the C locale: the binary value is rounded, so 0.25
// gives "0.2" and 0.35 (stored a little below) "0.3". Always a point, never
// the separator of the app language or the process locale.
QString fixed(double value, int decimals);

} // namespace Format
