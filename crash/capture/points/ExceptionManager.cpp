/*
 * Implements ExceptionManager and its exported stdcall entry. Under the dispatcher lock, a
 * forwarding library hands the call to the program's export. Otherwise the exception is filtered,
 * swapped for the last valid raise when its object is unusable, skipped if already reported, and
 * then dispatched with a stack walk taken from the raise-time copy.
 */
#include "crash/capture/points/ExceptionManager.h"

#include <mutex>

#include "base/ExportedProcedure.h"
#include "base/ModuleAddress.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/ReportedException.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/firstchance/RaiseSnapshot.h"
#include "crash/capture/handling/DispatcherLock.h"

namespace faultra {
namespace {

using ExceptionManagerEntry = uint8_t(__stdcall*)(void* object, void* address, uint8_t mode, HMODULE module);
using LastDelphiExceptionEntry = uint8_t(__stdcall*)();

}  // namespace

bool ExceptionManager(void* object, void* address, DisplayMode mode, HMODULE callerModule) {
    // The lock is recursive, so a dispatch can re-enter on the same thread while other threads
    // wait. ShutDown also waits on it.
    std::lock_guard<std::recursive_mutex> hold(DispatcherLock());
    const RuntimeState& runtime = Runtime();
    if (runtime.forwarding) {
        if (auto main = base::ExportedProcedure<ExceptionManagerEntry>(runtime.mainModule, "ExceptionManager"))
            return main(object, address, static_cast<uint8_t>(mode), runtime.thisModule) != 0;
    }
    // An inactive runtime leaves the exception to the caller's own handling.
    if (!runtime.active) return true;
    const RaisedException last = LastValidRaise();
    if (!IsReportable(object) && !IsReportable(last.object)) return true;
    // An unusable object is replaced by the last valid raise, address included.
    if (!IsValidObject(object)) {
        object = last.object;
        address = last.address;
    }
    // Reported already on its way here (at its raise, or by a rethrow).
    if (IsReported(object, address)) return false;
    TThreadCaptureState& state = CurrentCaptureState();
    // Set only when the exception mapping has not already stored the faulting ESP.
    if (state.WalkStart == 0) state.WalkStart = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (HMODULE raising = base::ModuleContaining(address)) {
        // Only a raising module that exports this function can set the flag, and a nonzero result
        // counts as a library raise.
        if (auto entry = base::ExportedProcedure<LastDelphiExceptionEntry>(raising, "FaultraLog_LastDelphiException"))
            SetLastRaisedWasLibraryRaise(entry() != 0);
    }
    ExceptionBeingHandled exception(object, address, LastRaisedWasLibraryRaise());
    exception.callingModule = callerModule;
    exception.displayMode = mode;
    // Callers sit in catch blocks, whose calls have written over the frames
    // between the raise and the catch: this thread's copy of its stack at
    // the raise still holds them.
    WalkStackCopy(exception.thread, TheRaiseSnapshot().copyOfRaise(address, exception.libraryRaise));
    return Dispatch(exception);
}

}  // namespace faultra

extern "C" __declspec(dllexport) uint8_t
    __stdcall ExceptionManager(void* object, void* address, uint8_t mode, HMODULE callerModule) {
    // The byte mode is cast straight to DisplayMode, and the bool result becomes 0 or 1 for other
    // modules.
    return faultra::ExceptionManager(object, address, static_cast<faultra::DisplayMode>(mode), callerModule);
}
