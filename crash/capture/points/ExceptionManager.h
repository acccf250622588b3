#pragma once
#include <windows.h>

#include "crash/capture/handling/Dispatcher.h"

namespace faultra {

// The one entry through which the capture points in the program's error
// paths (the application object, the thread wrappers) hand an exception
// on. Answers whether the caller's own previous handling is to run as well.
// Exported by name as "ExceptionManager" for the process's other modules.
bool ExceptionManager(void* object, void* address, DisplayMode mode, HMODULE callerModule);

}  // namespace faultra
