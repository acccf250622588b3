#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The reports' fixed English date: "Sat, 12 Dec 2026 14:10:05 +0100".
// `utcOffsetMinutes` is local time minus UTC.
std::string FormatReportDate(const SYSTEMTIME& local, int utcOffsetMinutes);
// The date text of the current moment.
std::string ReportDateNow();
// Local time minus UTC now, in minutes, daylight saving included.
int CurrentUtcOffsetMinutes();
// "yyyy-mm-dd hh:nn:ss" of a date-time value (days since 1899-12-30).
std::string DateTimeStamp(double dateTime);
// The time of a date-time value.
SYSTEMTIME SystemTimeOf(double dateTime);
// `to` minus `from` in days; 0 when either is no valid time.
double DaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);

// "1 day, 2 hours, 5 seconds": zero days, hours and minutes are left out,
// the seconds never; parts of a second are dropped.
std::string FormatDuration(double days);

}  // namespace faultra
