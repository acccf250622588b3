/*
 * Checks the date and duration texts. It covers report dates with every sign and size of zone
 * offset, durations given as fractions of a day, and the span between two local times. It also
 * covers stamps from day serials with a fractional time of day, and the zone of the current date.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "crash/config/TimeTexts.h"

namespace {

// The weekday is passed in, not computed from the date; the first test passes 6 and expects Sat.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD dayOfWeek, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wDayOfWeek = dayOfWeek;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

TEST(TimeTexts, FormatReportDateWithEveryKindOfZone) {
    const SYSTEMTIME t = At(2026, 12, 5, 6, 9, 4, 7);
    const std::pair<int, const char*> cases[] = {
        {0, "Sat, 5 Dec 2026 09:04:07 +0000"},    {60, "Sat, 5 Dec 2026 09:04:07 +0100"},
        {-180, "Sat, 5 Dec 2026 09:04:07 -0300"}, {-300, "Sat, 5 Dec 2026 09:04:07 -0500"},
        {600, "Sat, 5 Dec 2026 09:04:07 +1000"},  {-600, "Sat, 5 Dec 2026 09:04:07 -1000"},
        {330, "Sat, 5 Dec 2026 09:04:07 +0530"},  {-30, "Sat, 5 Dec 2026 09:04:07 -0030"},
    };
    for (const auto& [offset, text] : cases) EXPECT_EQ(faultra::FormatReportDate(t, offset), text);
    EXPECT_EQ(faultra::FormatReportDate(At(2027, 1, 31, 0, 23, 59, 59), 0), "Sun, 31 Jan 2027 23:59:59 +0000");
}

TEST(TimeTexts, DurationLeavesOutZeroUnitsButNeverTheSeconds) {
    const double second = 1.0 / 86400;
    // Units are singular at 0 and 1. A zero day, hour or minute is left out, but seconds always
    // show. 3600.5 s gives "0 second" and 59.999 s gives 59, so part seconds are cut, not rounded.
    const std::pair<double, const char*> cases[] = {
        {0, "0 second"},
        {1 * second, "1 second"},
        {60 * second, "1 minute, 0 second"},
        {1 + 2 * 3600 * second + 5 * second, "1 day, 2 hours, 5 seconds"},
        {3 + 59 * 60 * second + 2 * second, "3 days, 59 minutes, 2 seconds"},
        {3600 * second, "1 hour, 0 second"},
        {3600.5 * second, "1 hour, 0 second"},
        {61 * second, "1 minute, 1 second"},
        {59.999 * second, "59 seconds"},
    };
    for (const auto& [days, text] : cases) EXPECT_EQ(faultra::FormatDuration(days), text);
}

TEST(TimeTexts, DaysBetweenTwoLocalTimes) {
    const SYSTEMTIME from = At(2026, 12, 31, 4, 23, 0, 0);
    // From 23:00:00 on a year's last day to 01:00:30 on the next day is 2 hours and 30 seconds.
    EXPECT_DOUBLE_EQ(faultra::DaysBetween(from, At(2027, 1, 1, 5, 1, 0, 30)), (2 * 3600 + 30) / 86400.0);
    // The zero hours are left out of 2 days, 0 hours, 1 minute, 1 second.
    EXPECT_EQ(faultra::FormatDuration(faultra::DaysBetween(from, At(2027, 1, 2, 6, 23, 1, 1))),
              "2 days, 1 minute, 1 second");
}

TEST(TimeTexts, DateTimeStamps) {
    EXPECT_EQ(faultra::DateTimeStamp(0), "1899-12-30 00:00:00");
    EXPECT_EQ(faultra::DateTimeStamp(25569), "1970-01-01 00:00:00");
    // Day 0 is the base day at midnight, and a fraction of 0.5 gives noon.
    EXPECT_EQ(faultra::DateTimeStamp(36526.5), "2000-01-01 12:00:00");
    EXPECT_EQ(faultra::DateTimeStamp(46361 + (23 * 3600 + 59 * 60 + 58) / 86400.0), "2026-12-05 23:59:58");
    // 45351 checks that a leap day comes out right.
    EXPECT_EQ(faultra::DateTimeStamp(45351), "2024-02-29 00:00:00");
    EXPECT_EQ(faultra::FormatReportDate(faultra::SystemTimeOf(46361 + 0.5), 0), "Sat, 5 Dec 2026 12:00:00 +0000");
}

TEST(TimeTexts, NowUsesTheLocalZone) {
    const std::string now = faultra::ReportDateNow();
    const int offset = faultra::CurrentUtcOffsetMinutes();
    char zone[8];
    // Builds the expected ±HHMM from the current offset; its five characters plus the terminator
    // fit in zone.
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    EXPECT_EQ(now.substr(now.size() - 5), zone);
}

}  // namespace
