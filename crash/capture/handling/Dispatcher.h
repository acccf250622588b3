#pragma once
#include <windows.h>

#include <cstdint>

#include "crash/capture/firstchance/HandlerSearch.h"
#include "crash/capture/firstchance/RaiseSnapshot.h"

namespace faultra {

class TFaultraStackList;

// Where the report is to appear: decided by the kind of program, on the
// desktop (dialog, or console text in a console program), as a web page.
enum class DisplayMode : uint8_t { Automatic = 0, Desktop = 1, WebPage = 2 };

// One exception handed to the dispatcher by a capture point.
struct DispatchRequest {
    void* object = nullptr;
    void* address = nullptr;
    bool libraryRaise = false;
    TFaultraStackList* stack = nullptr;
    bool handled = false;
    CatchKind catchKind = CatchKind::Ordinary;
    HMODULE callingModule = nullptr;
    DisplayMode displayMode = DisplayMode::Automatic;
    EXCEPTION_RECORD* osRecord = nullptr;
    CONTEXT* context = nullptr;
    uintptr_t stackCursor = 0;
    uintptr_t stackTop = 0;
    uintptr_t stackCopyOrigin = 0;

    // Walks a copy of the stack rather than the stack (nothing without bytes).
    void useStackCopy(const RaiseSnapshot::Copy& copy) {
        if (!copy.bytes) return;
        stackCursor = reinterpret_cast<uintptr_t>(copy.bytes);
        stackTop = stackCursor + copy.size;
        stackCopyOrigin = copy.origin;
    }
};

// Hands the exception to the handler, one exception at a time in the
// process, and answers whether the caller's own previous handling is to run
// as well. The handler runs on a thread of its own while the faulting thread
// waits; an exception raised on a thread that is handling one already is
// answered "dealt with" without a report.
bool Dispatch(const DispatchRequest& request);

}  // namespace faultra
