/*
 * Enumerates the top-level windows and stops at the first one owned by this process that passes
 * IsMainWindow. The callback writes the match through its LPARAM and returns FALSE to end the
 * enumeration.
 */
#include "crash/capture/MainWindow.h"

#include <cstring>

namespace faultra {
namespace {

constexpr char kApplicationWindowClass[] = "TApplication";

bool IsToolWindow(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

bool IsDesktopOrApplication(HWND window) {
    if (window == GetDesktopWindow()) return true;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    return std::strcmp(className, kApplicationWindowClass) == 0;
}

bool IsMainWindow(HWND window) {
    RECT bounds{};
    if (!IsWindowVisible(window) || !GetWindowRect(window, &bounds) || bounds.right <= bounds.left ||
        bounds.bottom <= bounds.top)
        return false;
    HWND owner = GetWindow(window, GW_OWNER);
    // A tool-window owner is followed one step up to its own owner. That owner must then be the
    // desktop, a TApplication window, or absent.
    if (owner && !IsDesktopOrApplication(owner) && IsToolWindow(owner)) owner = GetWindow(owner, GW_OWNER);
    if (owner && !IsDesktopOrApplication(owner)) return false;
    return !IsToolWindow(window) || (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
}

BOOL CALLBACK TakeMainWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsMainWindow(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

HWND FindProcessMainWindow() {
    HWND window = nullptr;
    EnumWindows(TakeMainWindow, reinterpret_cast<LPARAM>(&window));
    return window;
}

}  // namespace faultra
