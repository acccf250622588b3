#pragma once
#include <windows.h>

#include "crash/capture/ExceptNotifyParams.h"
#include "crash/capture/handling/Dispatcher.h"

namespace faultra {

// What the handler is given for one exception.
struct HandlerArguments {
    void* object = nullptr;
    void* address = nullptr;
    bool libraryRaise = false;
    CatchKind catchKind = CatchKind::Ordinary;
    HMODULE callingModule = nullptr;
    DisplayMode displayMode = DisplayMode::Automatic;
    TExceptNotifyParams params;
};

// Fills what the parameters leave empty from the calling (faulting)
// thread's capture state: the stack from its walk start to its base, its
// saved register context and system record.
void FillFromCaptureState(TExceptNotifyParams& params);

// Handles one exception from the choice of options to the end action, and
// answers whether the caller's previous handling is to run as well. An
// unexpected fault ends it with an internal error entry named after the
// step in progress.
bool HandleException(HandlerArguments arguments);

}  // namespace faultra
