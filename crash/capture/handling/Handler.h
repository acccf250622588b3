#pragma once
#include "crash/capture/handling/HandlingFlow.h"

namespace faultra {

// Fills what the capture point left empty from the calling (faulting)
// thread's capture state: the stack from its walk start to its base, its
// saved register context and system record.
void FillFromCaptureState(FaultingThread& thread);

// Handles one exception through the steps of the flow, and answers whether
// the caller's previous handling is to run as well. A fault inside a step
// ends that step, not the handling: the report as far as it was built is
// stored in the log, marked with the step, and the handling goes on to its
// end.
bool HandleException(ExceptionBeingHandled& exception, const HandlingFlow& flow);

}  // namespace faultra
