#pragma once
#include <windows.h>

namespace faultra {

// The first top-level window, in the system's order, that a user would take
// for the process's main window: visible, not empty, owned by nothing but
// the desktop or the run-time library's hidden application window (a tool
// window's owner looked through), and no tool window unless it asks for a
// task-bar button. None: nullptr.
HWND ProcessMainWindow(DWORD processId);

}  // namespace faultra
