/*
 * Tracks recent raises in three places: a per-thread copy, a process-wide current raise that the
 * dispatcher clears, and a last-valid copy. The two shared copies and the library flag are written
 * together under one mutex in RecordRaise. RaiseAddressOf searches the per-thread copy first, then
 * the current raise, then the last-valid one.
 */
#include "crash/capture/LastRaised.h"

#include <cstdint>
#include <mutex>

namespace faultra {
namespace {

std::mutex lock;
RaisedException current;
RaisedException lastValid;
bool wasLibraryRaise = false;
// This thread's own last raise: what its catch blocks and its unhandled
// exception are looked up by, whatever other threads raise meanwhile.
thread_local RaisedException threadRaise;

}  // namespace

void RecordRaise(const RaisedException& raise) {
    threadRaise = raise;
    std::lock_guard<std::mutex> hold(lock);
    current = raise;
    // Object and address are kept separately, so lastValid can pair an object from one raise with
    // an address from an earlier one.
    if (raise.object) lastValid.object = raise.object;
    if (raise.address) lastValid.address = raise.address;
    lastValid.libraryRaise = raise.libraryRaise;
    wasLibraryRaise = raise.libraryRaise;
}

void ClearCurrentRaise() {
    std::lock_guard<std::mutex> hold(lock);
    current = {};
}

RaisedException LastValidRaise() {
    std::lock_guard<std::mutex> hold(lock);
    return lastValid;
}

bool LastRaisedWasLibraryRaise() { return wasLibraryRaise; }
void SetLastRaisedWasLibraryRaise(bool libraryRaise) { wasLibraryRaise = libraryRaise; }

RaisedException ThisThreadsRaise() { return threadRaise; }
void RestoreThisThreadsRaise(const RaisedException& raise) { threadRaise = raise; }

void* RaiseAddressOf(const void* object) {
    // The thread's own copy is checked without the lock, so it is found even after another thread
    // has overwritten current.
    if (object && threadRaise.object == object) return threadRaise.address;
    std::lock_guard<std::mutex> hold(lock);
    if (object && current.object == object) return current.address;
    if (object && lastValid.object == object) return lastValid.address;
    return nullptr;
}

}  // namespace faultra

extern "C" __declspec(dllexport) uint8_t __stdcall FaultraLog_LastDelphiException() {
    return faultra::LastRaisedWasLibraryRaise();
}
