// The end of a catch block: with the reporting of handled exceptions
// switched on, an exception the program caught and dealt with is reported
// (unless it was the one reported last on this thread), its call stack taken
// from the copy of the stack made at its raise. The exception then stops
// counting as reported (its object is freed).
#include <cstring>

#include "crash/capture/LastRaised.h"
#include "crash/capture/ReportedException.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/firstchance/RaiseSnapshot.h"
#include "crash/capture/handling/Dispatcher.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/RaiseRecord.h"
#include "crash/config/ModuleOptionsEx.h"
#include "rtl/RaiseHooks.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

rtl::EndCatchProcedure replacedEndCatch = nullptr;

bool ReportsHandledExceptions() {
    const TFaultraModuleOptionsEx* options = RuntimeOptions();
    return Runtime().active && Runtime().enabled && options &&
           HasBit(options->BehaviourFlags(), ReportHandledExceptions);
}

void ReportHandled(void* object) {
    TThreadCaptureState& state = CurrentCaptureState();
    void* address = RaiseAddressOf(object);
    const std::string className = ClassNameOf(object);
    if (className == state.LastReportedClass && address == state.LastReportedAddress) return;
    if (IsThreadNamingRecord(state.SavedOsInfo)) return;
    ExceptionBeingHandled exception(object, address, !IsExternalException(object));
    exception.handled = true;
    exception.callingModule = Runtime().thisModule;
    WalkStackCopy(exception.thread, TheRaiseSnapshot().copyOfRaise(address, exception.libraryRaise));
    Dispatch(exception);
}

// Only the end of the last catch that holds the exception counts: inner
// catches of it (a copy through std::rethrow_exception, a nested `throw;`)
// are still inside its handling.
void EndCatchReplacement() {
    void* object = rtl::CurrentThrownObject();
    if (object && rtl::CatchEndsWithObject(object)) {
        try {
            if (ReportsHandledExceptions()) ReportHandled(object);
        } catch (...) {
        }
        ForgetReported(object);
    }
    replacedEndCatch();
}

}  // namespace

void InstallEndCatchHook() {
    if (replacedEndCatch) return;
    replacedEndCatch = rtl::EndCatchProc;
    rtl::EndCatchProc = EndCatchReplacement;
}

void RemoveEndCatchHook() {
    if (!replacedEndCatch) return;
    rtl::EndCatchProc = replacedEndCatch;
    replacedEndCatch = nullptr;
}

}  // namespace faultra
