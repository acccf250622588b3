#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace faultra {

// What a report says of a thread in its call-stack header. The thread
// registry answers it; a thread it does not hold reads "??" with no class.
struct ThreadFacts {
    bool registered = false;
    int32_t priority = 0;
    std::string className;  // of the thread's thread object; empty without one
    bool mainThread = false;
};

using ThreadFactsLookup = std::function<ThreadFacts(uint32_t threadId)>;

}  // namespace faultra
