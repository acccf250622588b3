#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>

namespace faultra {

// The times of recent errors, for the rule that ends (or restarts) a program
// that keeps failing: `count` errors within `minutes` minutes.
void NoteCrashTime(std::deque<FILETIME>& times, const FILETIME& now, uint32_t count);
bool RepeatsTooOften(const std::deque<FILETIME>& times, uint32_t count, uint32_t minutes);

}  // namespace faultra
