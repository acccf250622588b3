// The application object's handle- and show-exception methods, detoured:
// an exception that escapes an event handler reaches the runtime with
// display mode 1, and the application's own message box appears only when
// the runtime says so. An exception the application passes on to its show
// method is reported once.
#include <exception>

#include "crash/capture/LastRaised.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/ExceptionManager.h"
#include "crash/config/WellKnownRoutines.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Application.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

// Ids of the application's methods among the module data's well-known routines.

using HandleExceptionMethod = void(__thiscall*)(rtl::Application* self, rtl::Component* sender);
using ShowExceptionMethod = void(__thiscall*)(rtl::Application* self, std::exception_ptr error);

HandleExceptionMethod replacedHandle = nullptr;
ShowExceptionMethod replacedShow = nullptr;
thread_local bool insideApplicationHandler = false;

// The runtime's answer for the exception in flight: true when the
// application's own handling is to run as well.
bool ApplicationShouldHandle(void* object) {
    if (CallbackPendingHere()) return true;
    return ExceptionManager(object, RaiseAddressOf(object), DisplayMode::Desktop, Runtime().thisModule);
}

void __thiscall HandleExceptionReplacement(rtl::Application* self, rtl::Component* sender) {
    if (!ApplicationShouldHandle(rtl::CurrentThrownObject())) return;
    insideApplicationHandler = true;
    try {
        replacedHandle(self, sender);
    } catch (...) {
        insideApplicationHandler = false;
        throw;
    }
    insideApplicationHandler = false;
}

void __thiscall ShowExceptionReplacement(rtl::Application* self, std::exception_ptr error) {
    if (!insideApplicationHandler) {
        void* object = nullptr;
        static_assert(sizeof object == sizeof error);
        __builtin_memcpy(&object, &error, sizeof object);
        if (!ApplicationShouldHandle(object)) return;
    }
    replacedShow(self, error);
}

}  // namespace

void InstallApplicationHooks(HookingLayer& hooks) {
    replacedHandle = reinterpret_cast<HandleExceptionMethod>(
        hooks.detours.detourWellKnown(kHandleExceptionRoutine, reinterpret_cast<void*>(&HandleExceptionReplacement)));
    replacedShow = reinterpret_cast<ShowExceptionMethod>(
        hooks.detours.detourWellKnown(kShowExceptionRoutine, reinterpret_cast<void*>(&ShowExceptionReplacement)));
}

}  // namespace faultra
