/*
 * Suspends registered threads as the behaviour flags ask and records each handle that really was
 * suspended, so ResumeThreads resumes exactly those and then clears the list, making a second call
 * do nothing.
 */
#include "crash/capture/handling/PausedThreads.h"

#include "crash/capture/RuntimeState.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/OptionValues.h"

namespace faultra {
namespace {

// A plain thread has no thread object, no saved thread function and is not the main thread, and it
// follows PauseSystemThreads; all others, the main thread included unless MainThreadNotPaused is
// set, follow PauseLibraryThreads.
bool ToBePaused(const ThreadRecord& record, uint16_t flags) {
    const bool plain = record.ThreadObject == nullptr && record.SavedThreadFunction == nullptr &&
                       record.ThreadId != Runtime().mainThreadId;
    if (plain) return HasBit(flags, PauseSystemThreads);
    if (record.ThreadId == Runtime().mainThreadId && HasBit(flags, MainThreadNotPaused)) return false;
    return HasBit(flags, PauseLibraryThreads);
}

}  // namespace

void PauseThreads(std::vector<HANDLE>& paused, const TFaultraThreadsList& snapshot, uint16_t behaviourFlags,
                  DWORD faultingThreadId) {
    TFaultraThreadsList* registry = ThreadRegistry();
    if (!registry) return;
    TFaultraThreadsList::WriteLock hold(*registry);
    for (size_t i = 0; i < snapshot.count(); ++i) {
        const ThreadRecord& record = *snapshot.at(i);
        if (record.ThreadId == GetCurrentThreadId() || record.ThreadId == faultingThreadId) continue;
        if (!record.ThreadHandle || !ToBePaused(record, behaviourFlags)) continue;
        // SuspendThread returns (DWORD)-1 on failure; such threads are not listed and so are never
        // resumed.
        if (SuspendThread(record.ThreadHandle) != static_cast<DWORD>(-1)) paused.push_back(record.ThreadHandle);
    }
}

void ResumeThreads(std::vector<HANDLE>& paused) {
    for (HANDLE thread : paused) ResumeThreadWrapper(thread);
    paused.clear();
}

}  // namespace faultra
