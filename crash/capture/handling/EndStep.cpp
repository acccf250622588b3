/*
 * The last step of the flow: it resumes the paused threads, records the exception's end action
 * unless termination was requested already, and ends the process here only when the exception was
 * not caught in a thread procedure and sending does not go on in the background.
 */
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/PausedThreads.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

void EndHandling(ExceptionBeingHandled& exception) {
    InProgress(exception, Progress::EndAction);
    ResumeThreads(exception.pausedThreads);
    // Without options a fault ended the handling before it chose them.
    if (!exception.options) return;
    const bool inBackground = SendsInBackground(exception);
    // An earlier request, such as one from the dialogs or the repeat rule, is kept rather than
    // overwritten.
    if (!History().terminateRequested) RequestEndAction(exception.endAction);
    // This flag makes the caller's previous handling run whatever the earlier steps decided.
    if (HasBit(exception.options->BehaviourFlags(), AlwaysRunPreviousHandling)) exception.previousHandlingRuns = true;
    if (exception.catchKind != CatchKind::ThreadProcedure && !inBackground) CarryOutEndAction();
}

}  // namespace faultra
