/*
 * Keeps the last count error times and checks whether they fall within the given minutes, measured
 * in FILETIME's 100-nanosecond ticks.
 */
#include "crash/capture/handling/RepeatRule.h"

namespace faultra {
namespace {

uint64_t Ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// 600,000,000 ticks a minute; the product with minutes is computed in 64 bits.
constexpr uint64_t kTicksPerMinute = 60ull * 10000000ull;

}  // namespace

void NoteCrashTime(std::deque<FILETIME>& times, const FILETIME& now, uint32_t count) {
    times.push_back(now);
    while (times.size() > count) times.pop_front();
}

bool RepeatsTooOften(const std::deque<FILETIME>& times, uint32_t count, uint32_t minutes) {
    // True only once exactly count times are held: count 3 and 5 minutes, with errors at minutes
    // 0, 2 and 4, give a span of 4 minutes and so true.
    if (count == 0 || times.size() != count) return false;
    return Ticks(times.back()) - Ticks(times.front()) <= minutes * kTicksPerMinute;
}

}  // namespace faultra
