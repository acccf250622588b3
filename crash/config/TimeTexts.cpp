/*
 * Converts between Windows time structures and the date-time value, a double that counts days from
 * 1899-12-30, and formats both for reports. It produces the fixed English report date with its
 * zone, a sortable stamp and a spelled-out duration. The zone offset comes from the system's time
 * zone information, and durations are differences of file times.
 */
#include "crash/config/TimeTexts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace faultra {
namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "+0100", "-0500", "+1000"; zones off by half an hour keep their minutes.
std::string ZoneText(int offsetMinutes) {
    const int hours = offsetMinutes / 60;
    // The sign is taken from the whole offset and the parts from their absolute values: -330 gives
    // hours -5 and minutes 30, so "-0530", and -30 gives "-0030".
    const int minutes = std::abs(offsetMinutes % 60);
    std::string text = std::to_string(std::abs(hours));
    if (text.size() < 2) text.insert(0, "0");
    text.insert(0, offsetMinutes < 0 ? "-" : "+");
    char tail[3];
    std::snprintf(tail, sizeof tail, "%02d", minutes);
    return text + tail;
}

void AddUnit(std::string& text, long long count, const char* unit, bool last) {
    char part[64];
    // The unit gets an "s" only for counts above one: 2 gives "2 hours", 1 gives "1 hour".
    std::snprintf(part, sizeof part, last ? "%lld %s%s" : "%lld %s%s, ", count, unit, count > 1 ? "s" : "");
    text += part;
}

}  // namespace

std::string FormatReportDate(const SYSTEMTIME& local, int utcOffsetMinutes) {
    char text[64];
    // Adding 11 and taking % 12 maps months 1..12 to indices 0..11; the % 7 and % 12 keep any
    // field value inside the name tables.
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %s", kDayNames[local.wDayOfWeek % 7], local.wDay,
                  kMonthNames[(local.wMonth + 11) % 12], local.wYear, local.wHour, local.wMinute, local.wSecond,
                  ZoneText(utcOffsetMinutes).c_str());
    return text;
}

int CurrentUtcOffsetMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (kind == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    // Windows biases are UTC minus local, so the sum is negated: a bias of -60 with a zero
    // standard bias gives +60.
    return -bias;
}

std::string DateTimeStamp(double dateTime) {
    const long long seconds = std::llround(dateTime * 86400.0);
    // Floor division for negative seconds: -1 second gives day -1 and ofDay 86399, so 23:59:59 of
    // the previous day rather than day 0.
    const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const long long ofDay = seconds - days * 86400;
    // Civil date of a day count (H. Hinnant's algorithm), from 0000-03-01.
    const long long z = days - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2);
    char text[32];
    // Worked case: 0.5 gives 43200 seconds, day 0 and ofDay 43200, so "1899-12-30 12:00:00".
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, ofDay / 3600,
                  ofDay / 60 % 60, ofDay % 60);
    return text;
}

SYSTEMTIME SystemTimeOf(double dateTime) {
    // Date-time values count days from 1899-12-30, file times 100 ns from 1601-01-01.
    constexpr double kDaysFrom1601 = 109205;
    // The value is rounded to whole seconds before it is scaled to 100 ns ticks, so its parts of a
    // second are lost.
    const auto ticks = static_cast<unsigned long long>(std::llround((dateTime + kDaysFrom1601) * 86400.0) * 10000000LL);
    FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME time{};
    FileTimeToSystemTime(&file, &time);
    return time;
}

double DaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    FILETIME a, b;
    if (!SystemTimeToFileTime(&from, &a) || !SystemTimeToFileTime(&to, &b)) return 0;
    const auto ticks = [](const FILETIME& t) {
        // The two DWORD halves make one 64-bit tick count; the signed difference gives a negative
        // result when `to` lies before `from`.
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return static_cast<double>(ticks(b) - ticks(a)) / (86400.0 * 10000000.0);
}

std::string ReportDateNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatReportDate(now, CurrentUtcOffsetMinutes());
}

std::string FormatDuration(double days) {
    // Whole seconds, truncated; rounding to milliseconds first keeps a
    // difference of exact seconds from losing one to the floating point.
    long long seconds = std::llround(days * 86400000.0) / 1000;
    // A negative duration prints as zero seconds.
    if (seconds < 0) seconds = 0;
    const long long wholeDays = seconds / 86400;
    const long long hours = seconds / 3600 % 24;
    const long long minutes = seconds / 60 % 60;
    std::string text;
    if (wholeDays) AddUnit(text, wholeDays, "day", false);
    if (hours) AddUnit(text, hours, "hour", false);
    if (minutes) AddUnit(text, minutes, "minute", false);
    // Worked case: 90 seconds gives no days or hours and 1 minute, so the text is "1 minute, 30
    // seconds".
    AddUnit(text, seconds % 60, "second", true);
    return text;
}

}  // namespace faultra
