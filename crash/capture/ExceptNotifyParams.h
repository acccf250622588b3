#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace faultra {

class TFaultraStackList;

// What travels with an exception from its capture point to the handler.
// Empty members are filled from the faulting thread's capture state.
struct TExceptNotifyParams {
    bool IsHandled = false;
    CONTEXT* CpuContext = nullptr;
    EXCEPTION_RECORD* OsExceptionInfo = nullptr;
    TFaultraStackList* StackTrace = nullptr;  // a call stack the caller built
    uintptr_t StackTop = 0;                   // upper end of the stack to walk
    uintptr_t StackCursor = 0;                // where the walk starts
    // When the walk reads a copy of the stack (StackCursor and StackTop
    // point into it): the thread's stack address the copy starts from.
    uintptr_t StackCopyOrigin = 0;
    DWORD OwnerThreadId = 0;
    std::string FocusedControlClass;
    std::string FocusedControlText;
};

}  // namespace faultra
