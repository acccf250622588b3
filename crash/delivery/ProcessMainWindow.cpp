/*
 * Finds a process's main window by enumerating the top-level windows and keeping the first one of
 * that process that passes IsMainWindow's visibility, size, owner and style tests.
 */
#include "crash/delivery/ProcessMainWindow.h"

#include <cstring>

namespace faultra {
namespace {

bool IsApplicationWindow(HWND window) {
    char name[32] = "";
    // A failed call leaves the name empty, which never matches.
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "TApplication") == 0;
}

bool HasToolStyle(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

// An owner that makes a window no main window: any but the desktop and the
// hidden application window.
bool IsRealOwner(HWND owner) { return owner && owner != GetDesktopWindow() && !IsApplicationWindow(owner); }

bool IsMainWindow(HWND window) {
    RECT bounds;
    if (!IsWindowVisible(window) || !GetWindowRect(window, &bounds) || bounds.right <= bounds.left ||
        bounds.bottom <= bounds.top)
        return false;
    HWND owner = reinterpret_cast<HWND>(GetWindowLongA(window, GWL_HWNDPARENT));
    // An owner that is a tool window is looked through to its own owner, so a window owned by such
    // a tool window, itself owned by the desktop, still counts.
    if (IsRealOwner(owner) && HasToolStyle(owner))
        owner = reinterpret_cast<HWND>(GetWindowLongA(owner, GWL_HWNDPARENT));
    if (IsRealOwner(owner)) return false;
    return !HasToolStyle(window) || (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
    Search& search = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !IsMainWindow(window)) return TRUE;
    search.found = window;
    // Returning FALSE ends the enumeration at the first match.
    return FALSE;
}

}  // namespace

HWND ProcessMainWindow(DWORD processId) {
    Search search{processId, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace faultra
