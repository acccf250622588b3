#pragma once
#include <functional>

namespace faultra {

// The program's event handlers, and the restore of its main window, run on
// the thread that raised the exception (usually the main thread, which owns
// the windows). From another thread the routine is left for the faulting
// thread, which runs it while it waits for the handler; the caller waits in
// steps of 10 ms until it has run. Faults inside the routine are swallowed.
void RunOnFaultingThread(const std::function<void()>& routine);

// Called by the waiting faulting thread: runs the routine left for it.
void RunPendingCallback();

// True on the faulting thread while it runs a routine left for it (the
// application hooks then leave the exception to the program).
bool CallbackPendingHere();

}  // namespace faultra
