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

// How many digits the minutes of a time take at least: "5:03", or with a
// leading zero "05:03" (the memo recorder's clock).
enum class MinuteDigits { One, Two };

// "m:ss" of a time in milliseconds, the seconds truncated: minutes are not
// limited to 59 (75 minutes show as "75:00"), a negative time counts as 0.
QString minutesSeconds(qint64 ms, MinuteDigits minuteDigits = MinuteDigits::One);

// The same of a time in seconds (a clock's or a player's reading), cut toward
// zero to whole milliseconds: a negative time, or one that is no finite
// number (an infinity too), counts as 0, and one past kMaxClockMs as that.
inline constexpr qint64 kMaxClockMs = 9'000'000'000'000'000; // some 285 000 years
QString minutesSecondsFromSeconds(double seconds, MinuteDigits minuteDigits = MinuteDigits::One);

// The value with the given number of decimal places (0 to 17), exactly as
// printf's "%.<n>f" in the C locale: the binary value is rounded, so 0.25
// gives "0.2" and 0.35 (stored a little below) "0.3". Always a point, never
// the separator of the app language or the process locale.
QString fixed(double value, int decimals);

} // namespace Format
