// Entry points through which a library module's runtime mirrors its thread
// registry into the main program's.
#include <cstring>

#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/threads/ThreadWrappers.h"

using faultra::ThreadRecord;
using faultra::TFaultraThreadsList;

extern "C" {

// The registry is purged before the new record is added. The record is then copied whole, all 49
// bytes, under the write lock.
__declspec(dllexport) void __stdcall FaultraLog_CallCreateThread(const ThreadRecord* record) {
    TFaultraThreadsList* registry = faultra::ThreadRegistry();
    if (!faultra::Runtime().active || !registry || !record) return;
    registry->purge();
    TFaultraThreadsList::WriteLock hold(*registry);
    ThreadRecord* copy = registry->newRecord(true);
    std::memcpy(copy, record, sizeof *copy);
    // The stack copy stays the other module's.
    copy->BorrowedStack = 1;
}

// This updates an existing record found by handle; an unknown handle changes nothing. The call is
// skipped when the calling thread's RegistryBypass is set.
__declspec(dllexport) void __stdcall FaultraLog_CallResumeThread(HANDLE thread, const ThreadRecord* record) {
    TFaultraThreadsList* registry = faultra::ThreadRegistry();
    if (!faultra::Runtime().active || !registry || !record || faultra::CurrentCaptureState().RegistryBypass) return;
    TFaultraThreadsList::WriteLock hold(*registry);
    const int index = registry->findByHandle(thread);
    if (index < 0) return;
    std::memcpy(registry->at(index), record, sizeof(ThreadRecord));
    // The copied ResumerStack points into the other module's memory, so marking it borrowed keeps
    // this registry from ever freeing it.
    registry->at(index)->BorrowedStack = 1;
}

// This removes the calling thread's own record, so it has to run on the exiting thread.
__declspec(dllexport) void __stdcall FaultraLog_CallExitThread() {
    TFaultraThreadsList* registry = faultra::ThreadRegistry();
    if (faultra::Runtime().active && registry) registry->removeCurrent();
}

}
