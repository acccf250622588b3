#pragma once
#include <windows.h>

namespace faultra {

// The process's main window: the first top-level window, in the system's
// order, that belongs to this process, is visible with a size, has no owner
// other than the desktop or the application window (a tool-window owner
// counts through its own owner) and is no tool window unless it asks to be
// an application window. Null when there is none.
HWND FindProcessMainWindow();

}  // namespace faultra
