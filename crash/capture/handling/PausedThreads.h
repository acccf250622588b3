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
// holding it; the handling resumes them however it ends.
void PauseThreads(std::vector<HANDLE>& paused, const TFaultraThreadsList& snapshot, uint16_t behaviourFlags,
                  DWORD faultingThreadId);
void ResumeThreads(std::vector<HANDLE>& paused);

}  // namespace faultra
