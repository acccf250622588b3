#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace faultra {

class TFaultraThreadsList;

// The threads the options ask to pause while an exception is handled
// (plain threads, the library's threads, the main thread among these unless
// excepted), never the handler's thread or the faulting one. They are
// suspended while the registry's write lock is held, so that none stops
// holding it, and resumed however the handling ends.
class PausedThreads {
public:
    PausedThreads() = default;
    ~PausedThreads() { resume(); }
    PausedThreads(const PausedThreads&) = delete;
    PausedThreads& operator=(const PausedThreads&) = delete;

    void pause(const TFaultraThreadsList& snapshot, uint16_t behaviourFlags, DWORD faultingThreadId);
    void resume();

private:
    std::vector<HANDLE> suspended_;
};

}  // namespace faultra
