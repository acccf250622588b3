#include <windows.h>

#include "crash/capture/handling/DisplayRouting.h"
#include "crash/capture/handling/EventGateway.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/config/Events.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {
namespace {

BOOL CALLBACK FindMainWindow(HWND candidate, LPARAM found) {
    if (!IsWindowVisible(candidate) || GetWindow(candidate, GW_OWNER)) return TRUE;
    *reinterpret_cast<HWND*>(found) = candidate;
    return FALSE;
}

// A window the user minimised comes back before the report appears on it
// (run on the thread that owns it).
void RestoreMainWindow() {
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMainWindow, reinterpret_cast<LPARAM>(&window));
    if (!window || !IsIconic(window)) return;
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

// Something of the report will appear on the desktop: a dialog, or the
// sending's progress or screenshot.
bool AppearsOnDesktop(const ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    if (!ReportOnDesktop(exception.displayMode)) return false;
    return options.DialogKind() != 0 || (SendDecision(exception) && (HasBit(options.SendFlags(), ShowSendProgress) ||
                                                                     HasBit(options.SendFlags(), AttachScreenshot)));
}

}  // namespace

void NotifyProgram(ExceptionBeingHandled& exception) {
    if (Steps().loadLastWebPage) Steps().loadLastWebPage(exception);
    if (AppearsOnDesktop(exception)) RunOnFaultingThread(RestoreMainWindow);
    TFaultraExceptionRecord& record = exception.record;
    RaiseOnFaultingThread(exception, [&] {
        if (exception.handled)
            RaiseHandledExceptionNotify(record, exception.continueHandling);
        else
            RaiseExceptionNotify(record, exception.continueHandling);
    });
}

}  // namespace faultra
