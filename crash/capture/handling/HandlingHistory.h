#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

namespace faultra {

// What the handling keeps from one exception to the next, process-wide.
// Only the handling writes it, one exception at a time under the dispatcher
// lock.
struct HandlingHistory {
    // Once set by an end action, the dialogs or the repeat rule, it stays.
    bool terminateRequested = false;
    uint32_t handledCount = 0;
    // The times of recent errors, for the repeat rule.
    std::deque<FILETIME> crashTimes;
    // The class of the exception handled last, for the internal error log.
    std::string handledClass;
};

HandlingHistory& History();

}  // namespace faultra
