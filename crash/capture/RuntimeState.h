#pragma once
#include <windows.h>

namespace faultra {

// The process-wide state of this module's runtime.
struct RuntimeState {
    // Exceptions are handled; cleared without runtime data or at shut-down.
    bool active = false;
    // This module is a library that hands its exceptions and thread changes
    // to the main program's runtime.
    bool forwarding = false;
    HMODULE mainModule = nullptr;
    bool initializing = false;
    bool finalizing = false;
    DWORD mainThreadId = 0;
};

RuntimeState& Runtime();

}  // namespace faultra
