/*
 * Formats report dates and durations as fixed English text, independent of the user's locale.
 * DateText builds day, date, time and zone from a SYSTEMTIME and an offset. DateTextNow feeds it
 * the local time and the offset from CurrentUtcOffsetMinutes, and DurationText turns a fraction of
 * days into counted units.
 */
#include "crash/capture/lifecycle/TimeTexts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace faultra {
namespace {

// Indexed by wDayOfWeek, which counts from Sunday as 0.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "+0100", "-0500", "+1000"; zones off by half an hour keep their minutes.
std::string ZoneText(int offsetMinutes) {
    // For example, -330 gives hours -5 and minutes 30, giving "5", then "05", then "-05", then
    // "-0530". The sign comes from the whole offset, so -30 gives "-0030".
    const int hours = offsetMinutes / 60;
    const int minutes = std::abs(offsetMinutes % 60);
    std::string text = std::to_string(std::abs(hours));
    if (text.size() < 2) text.insert(0, "0");
    text.insert(0, offsetMinutes < 0 ? "-" : "+");
    // The buffer holds two digits and the terminator, and minutes are always 0 to 59 here.
    char tail[3];
    std::snprintf(tail, sizeof tail, "%02d", minutes);
    return text + tail;
}

void AddUnit(std::string& text, long long count, const char* unit, bool last) {
    char part[64];
    // A count of 1 stays singular and 2 or more takes an "s"; every unit except the last is
    // followed by ", ".
    std::snprintf(part, sizeof part, last ? "%lld %s%s" : "%lld %s%s, ", count, unit, count > 1 ? "s" : "");
    text += part;
}

}  // namespace

std::string DateText(const SYSTEMTIME& local, int utcOffsetMinutes) {
    char text[64];
    // The modulo keeps each index inside its table. wMonth 1 maps to Jan and 12 to Dec.
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %s", kDayNames[local.wDayOfWeek % 7], local.wDay,
                  kMonthNames[(local.wMonth + 11) % 12], local.wYear, local.wHour, local.wMinute, local.wSecond,
                  ZoneText(utcOffsetMinutes).c_str());
    return text;
}

int CurrentUtcOffsetMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    // Windows defines UTC as local time plus bias, so the offset is minus the bias. A Bias of -60
    // with StandardBias 0 gives +60. With TIME_ZONE_ID_UNKNOWN only Bias counts.
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    else if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    return -bias;
}

std::string DateTextNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return DateText(now, CurrentUtcOffsetMinutes());
}

std::string DurationText(double days) {
    // Rounded to whole seconds, and negatives clamp to zero. For example, 93905 s gives 1 day, 26
    // h % 24 = 2 hours, 1565 min % 60 = 5 minutes and 5 seconds.
    long long seconds = std::llround(days * 86400.0);
    if (seconds < 0) seconds = 0;
    const long long wholeDays = seconds / 86400;
    const long long hours = seconds / 3600 % 24;
    const long long minutes = seconds / 60 % 60;
    std::string text;
    if (wholeDays) AddUnit(text, wholeDays, "day", false);
    if (hours) AddUnit(text, hours, "hour", false);
    if (minutes) AddUnit(text, minutes, "minute", false);
    AddUnit(text, seconds % 60, "second", true);
    return text;
}

}  // namespace faultra
