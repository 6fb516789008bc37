#include "format.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace Format {

QString date(const QDateTime& date)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(date.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString minutesSeconds(qint64 ms, MinuteDigits minuteDigits)
{
    const qint64 value = std::max<qint64>(ms, 0);
    const qint64 seconds = value / 1000 % 60;
    const qsizetype width = minuteDigits == MinuteDigits::Two ? 2 : 1;
    return QString::number(value / 60000).rightJustified(width, u'0') + u':'
        + QString::number(seconds).rightJustified(2, u'0');
}

QString minutesSecondsFromSeconds(double seconds, MinuteDigits minuteDigits)
{
    const double ms = std::trunc(seconds * 1000.0);
    if (!std::isfinite(ms) || ms <= 0)
        return minutesSeconds(0, minuteDigits);
    return minutesSeconds(ms < double(kMaxClockMs) ? qint64(ms) : kMaxClockMs, minuteDigits);
}

QString fixed(double value, int decimals)
{
    // to_chars ignores the locale and rounds like printf; the widest double
    // in fixed form has 309 digits before the point.
    std::array<char, 360> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, std::clamp(decimals, 0, 17));
    if (error != std::errc())
        return {};
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

} // namespace Format
