/*
 * Drives one exception through the handling flow. The steps before End run in order, each guarded
 * so that a fault stops the sequence, and Decide or Notify can also stop it early. After a fault
 * in a step up to Show, the partial report is stored. End runs in every case, and the paused
 * threads are resumed directly if End itself faults. The thread's registry bypass stays set for
 * the whole run.
 */
#include "crash/capture/handling/Handler.h"

#include <optional>
#include <string>

#include "base/MemoryAccess.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/handling/HandlingRescue.h"
#include "crash/capture/handling/InternalErrorLog.h"
#include "crash/capture/handling/PausedThreads.h"

namespace faultra {
namespace {

// End is not listed because it runs after this loop in every case.
constexpr HandlingStep kStepsBeforeTheEnd[] = {HandlingStep::Decide,   HandlingStep::Compose, HandlingStep::Notify,
                                               HandlingStep::Complete, HandlingStep::Save,    HandlingStep::Show,
                                               HandlingStep::Send};

// False when the step faulted; the internal error log then has its entry,
// named after the part in progress.
bool RunStep(const HandlingFlow& flow, HandlingStep step, ExceptionBeingHandled& exception) {
    try {
        flow[step](exception);
        return true;
    } catch (...) {
        // The log entry names the progress section number, not the step.
        ReportInternalError(std::to_string(exception.progressSection));
        return false;
    }
}

// Whether the flow goes on after a step that ran to its end.
bool GoesOnAfter(HandlingStep step, const ExceptionBeingHandled& exception) {
    // Only full handling goes past Decide; Previous or Nothing skips to End.
    if (step == HandlingStep::Decide) return exception.action == HandlerAction::Full;
    if (step == HandlingStep::Notify) return exception.continueHandling;
    return true;
}

}  // namespace

void FillFromCaptureState(FaultingThread& thread) {
    TThreadCaptureState& state = CurrentCaptureState();
    if (!thread.stackTop) thread.stackTop = base::CurrentStackBounds().base;
    if (!thread.stackCursor) thread.stackCursor = state.WalkStart;
    if (!thread.context && state.SavedContext.ContextFlags) thread.context = &state.SavedContext;
    if (!thread.osRecord && state.SavedOsInfo.ExceptionCode) thread.osRecord = &state.SavedOsInfo;
    // Pointers from the capture point or the saved state are dropped when their memory cannot be
    // read, so later steps see null instead of an unreadable pointer.
    if (thread.context && !base::IsReadable(thread.context, sizeof(CONTEXT))) thread.context = nullptr;
    if (thread.osRecord && !base::IsReadable(thread.osRecord, sizeof(EXCEPTION_RECORD))) thread.osRecord = nullptr;
}

bool HandleException(ExceptionBeingHandled& exception, const HandlingFlow& flow) {
    TThreadCaptureState& state = CurrentCaptureState();
    state.RegistryBypass = true;
    std::optional<HandlingStep> failed;
    for (const HandlingStep step : kStepsBeforeTheEnd) {
        if (!RunStep(flow, step, exception)) {
            failed = step;
            break;
        }
        if (!GoesOnAfter(step, exception)) break;
    }
    if (failed) {
        // The caller's own handling shows the error the report may not have.
        exception.previousHandlingRuns = true;
        // A fault in Send stores nothing more here.
        if (*failed <= HandlingStep::Show) StoreAfterFault(exception, *failed);
    }
    if (!RunStep(flow, HandlingStep::End, exception)) ResumeThreads(exception.pausedThreads);
    exception.threadSnapshot.reset();
    state.RegistryBypass = false;
    return exception.previousHandlingRuns;
}

}  // namespace faultra
