#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The reports' fixed English date: "Sat, 12 Dec 2026 14:10:05 +0100".
// `utcOffsetMinutes` is local time minus UTC.
std::string DateText(const SYSTEMTIME& local, int utcOffsetMinutes);
// The date text of the current moment.
std::string DateTextNow();
// Local time minus UTC now, in minutes, daylight saving included.
int CurrentUtcOffsetMinutes();

// "1 day, 2 hours, 5 seconds": zero days, hours and minutes are left out,
// the seconds never.
std::string DurationText(double days);

}  // namespace faultra
