#pragma once
#include "crash/capture/firstchance/RaiseSnapshot.h"
#include "crash/capture/handling/HandlingFlow.h"

namespace faultra {

// The faulting thread's stack is walked in a copy rather than in place
// (nothing without bytes).
void WalkStackCopy(FaultingThread& thread, const RaiseSnapshot::Copy& copy);

// Takes the exception a capture point hands over: completes it (what the
// thrown object is, the faulting thread's facts) and has it handled, one
// exception at a time in the process. Answers whether the caller's own
// previous handling is to run as well. The handling runs on a thread of its
// own while the faulting thread waits; an exception raised on a thread that
// is handling one already is answered "dealt with" without a report.
bool Dispatch(ExceptionBeingHandled& exception, const HandlingFlow& flow = StandardFlow());

}  // namespace faultra
