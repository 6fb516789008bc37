// Minutes and seconds of a clock's reading in seconds: the one rule behind
// the player bar, the interview's elapsed time and the memo recorder's clock.
#include "format.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FormatMinutesSeconds, FromSecondsCutToWholeMillisecondsWithItsGuards)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* oneDigit; // the player bar, the interview
        const char* twoDigits; // the memo recorder
    } rows[] = {
        {0, "0:00", "00:00"},
        {59.9, "0:59", "00:59"},
        {59.99, "0:59", "00:59"},
        {59.9996, "0:59", "00:59"},
        {60, "1:00", "01:00"},
        {61, "1:01", "01:01"},
        {3600, "60:00", "60:00"},
        {3725, "62:05", "62:05"},
        {3725.5, "62:05", "62:05"},
        {6000, "100:00", "100:00"},
        {10800, "180:00", "180:00"},
        {-0.0, "0:00", "00:00"},
        {-1, "0:00", "00:00"},
        {-2, "0:00", "00:00"},
        {-3, "0:00", "00:00"},
        {kNaN, "0:00", "00:00"},
        {kInfinity, "0:00", "00:00"},
        {-kInfinity, "0:00", "00:00"},
        // Past the cap every value shows the cap: 9e15 ms are 1.5e11 minutes.
        {9e12, "150000000000:00", "150000000000:00"},
        {1e300, "150000000000:00", "150000000000:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Format::minutesSecondsFromSeconds(row.seconds), QString::fromLatin1(row.oneDigit)) << row.seconds;
        EXPECT_EQ(Format::minutesSecondsFromSeconds(row.seconds, Format::MinuteDigits::Two),
                  QString::fromLatin1(row.twoDigits))
            << row.seconds;
    }
}

TEST(FormatMinutesSeconds, MillisecondsWithOneOrTwoMinuteDigits)
{
    const struct {
        qint64 ms;
        const char* oneDigit;
        const char* twoDigits;
    } rows[] = {
        {61500, "1:01", "01:01"}, // a segment's start in the interview
        {-250, "0:00", "00:00"},    {5000, "0:05", "00:05"},
        {600000, "10:00", "10:00"}, {36000000000, "600000:00", "600000:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Format::minutesSeconds(row.ms), QString::fromLatin1(row.oneDigit)) << row.ms;
        EXPECT_EQ(Format::minutesSeconds(row.ms, Format::MinuteDigits::Two), QString::fromLatin1(row.twoDigits))
            << row.ms;
    }
}
