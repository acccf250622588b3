#include "crash/capture/handling/FaultingThreadCallbacks.h"

#include <windows.h>

#include <atomic>

#include "crash/capture/LastRaised.h"
#include "crash/config/ExceptionRecord.h"

namespace faultra {
namespace {

std::atomic<const std::function<void()>*> pending{nullptr};
// What `pending` holds while a routine runs at once on the faulting thread.
const std::function<void()> runningHere;

// A fault inside the routine is raised on the faulting thread while its own
// exception is in flight: that exception's raise must still be known once
// the routine is done, or its catch blocks would not see it was reported.
void RunSwallowingFaults(const std::function<void()>& routine) {
    const RaisedException inFlight = ThisThreadsRaise();
    try {
        routine();
    } catch (...) {
    }
    RestoreThisThreadsRaise(inFlight);
}

DWORD FaultingThreadId() {
    const TFaultraExceptionRecord* current = CurrentExceptionRecord();
    return current ? current->RaiseThreadId : 0;
}

}  // namespace

void RunOnFaultingThread(const std::function<void()>& routine) {
    const DWORD faulting = FaultingThreadId();
    if (faulting != 0 && faulting != GetCurrentThreadId()) {
        pending = &routine;
        while (pending.load() != nullptr) Sleep(10);
        return;
    }
    const std::function<void()>* previous = pending.exchange(&runningHere);
    RunSwallowingFaults(routine);
    pending = previous;
}

void RunPendingCallback() {
    const std::function<void()>* routine = pending.load();
    if (!routine || routine == &runningHere) return;
    RunSwallowingFaults(*routine);
    pending = nullptr;
}

bool CallbackPendingHere() { return pending.load() != nullptr && FaultingThreadId() == GetCurrentThreadId(); }

}  // namespace faultra
