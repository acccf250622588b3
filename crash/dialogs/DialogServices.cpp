/*
 * Helpers every report dialog shares: the shown message and send choice drawn from the exception
 * being handled, placing a window on the monitor the user works on, telling user activity from
 * other messages, and running the program's custom button handlers.
 */
#include "crash/dialogs/DialogServices.h"

#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

std::string ShownMessage(const ExceptionBeingHandled& exception) {
    return exception.customMessage.empty() ? exception.shownMessage : exception.customMessage;
}

bool SendAvailable(const ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    // All three must hold: at least one delivery channel is non-zero, the exception is not marked
    // duplicate, and the dialog flags include ShowSendChoice.
    return (options.MailDelivery() != 0 || options.WebDelivery() != 0) && !exception.duplicate &&
           HasBit(options.DialogFlags(), ShowSendChoice);
}

RECT ActiveWorkArea() {
    HWND active = GetForegroundWindow();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{};
    // With no foreground window the desktop's monitor is used. When the monitor cannot be read,
    // the primary monitor's work area from SPI_GETWORKAREA is used.
    if (GetMonitorInfoA(MonitorFromWindow(active ? active : GetDesktopWindow(), MONITOR_DEFAULTTONEAREST), &monitor))
        area = monitor.rcWork;
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void PlaceOnActiveMonitor(HWND window, int width, int height) {
    const RECT area = ActiveWorkArea();
    // A work area from 0 to 1920 and a width of 745 put the left edge at (1920 - 745) / 2 = 587.
    MoveWindow(window, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, TRUE);
}

bool IsUserActivity(UINT message) {
    switch (message) {
        case WM_NOTIFY:
        case WM_COMMAND:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDBLCLK:
        case WM_NCMBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            return true;
    }
    return false;
}

bool CustomButtonAsksToClose(const ExceptionBeingHandled& exception) {
    // Stays false unless one of the handlers sets it.
    bool close = false;
    RaiseCustomButtonClick(exception.record, close);
    return close;
}

}  // namespace faultra
