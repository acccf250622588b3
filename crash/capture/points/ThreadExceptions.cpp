#include "crash/capture/LastRaised.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/ExceptionManager.h"
#include "crash/capture/points/RaiseRecord.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

// Hands the exception escaping a registered thread's run method to the
// handler; the debugger's thread naming is no exception of the program.
void CaptureThreadException() {
    void* object = rtl::CurrentThrownObject();
    if (IsThreadNamingRecord(CurrentCaptureState().SavedOsInfo) && IsExternalException(object)) return;
    ExceptionManager(object, RaiseAddressOf(object), DisplayMode::Automatic, Runtime().thisModule);
}

}  // namespace

void InstallThreadExceptionCapture() { SetThreadExceptionCapture(CaptureThreadException); }

}  // namespace faultra
