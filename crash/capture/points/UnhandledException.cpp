// The unhandled-exception procedure: the C++ terminate handler (an exception
// nothing catches reaches it before any unwinding) and the outermost
// handler of the library's raw thread procedure. The exception is looked at
// unless it was reported already, then its thread ends.
#include <cstdio>
#include <exception>

#include "crash/capture/LastRaised.h"
#include "crash/capture/ReportedException.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/FirstChance.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/leaks/LeaksUnit.h"
#include "rtl/Thread.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

constexpr DWORD kUnhandledExitCode = 1;

std::terminate_handler replacedTerminate = nullptr;
void (*replacedThreadUnhandled)(std::exception_ptr) = nullptr;

[[noreturn]] void EndThread() {
    if (GetCurrentThreadId() == Runtime().mainThreadId) {
        std::fflush(nullptr);
        ExitProcess(kUnhandledExitCode);
    }
    ForgoLeakReport();
    ExitThreadWrapper(kUnhandledExitCode);
}

[[noreturn]] void UnhandledException(void* object) {
    void* address = RaiseAddressOf(object);
    if (Runtime().active && !IsReported(object, address))
        FirstChanceProcessing(object, rtl::ThrownTypeOf(object), address, !IsExternalException(object), nullptr);
    EndThread();
}

void TerminateReplacement() {
    void* object = rtl::CurrentThrownObject();
    // A terminate for any other reason is the C++ runtime's business.
    if (!object || !Runtime().active) replacedTerminate();
    UnhandledException(object);
}

void ThreadUnhandledReplacement(std::exception_ptr error) {
    void* object = rtl::CurrentThrownObject();
    if (!object || !Runtime().active) return replacedThreadUnhandled(error);
    UnhandledException(object);
}

}  // namespace

void InstallUnhandledExceptionProcedure() {
    if (replacedTerminate) return;
    replacedTerminate = std::set_terminate(TerminateReplacement);
    replacedThreadUnhandled = rtl::ThreadUnhandledException;
    rtl::ThreadUnhandledException = ThreadUnhandledReplacement;
}

void RemoveUnhandledExceptionProcedure() {
    if (!replacedTerminate) return;
    std::set_terminate(replacedTerminate);
    rtl::ThreadUnhandledException = replacedThreadUnhandled;
    replacedTerminate = nullptr;
}

}  // namespace faultra
