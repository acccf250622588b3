#pragma once
#include <windows.h>

namespace faultra {

// The process-wide state of this module's runtime.
struct RuntimeState {
    // Exceptions are handled; cleared without runtime data or at shut-down.
    bool active = false;
    // Set at the end of start-up: raises are looked at from then on.
    bool enabled = false;
    // The module that holds this runtime.
    HMODULE thisModule = nullptr;
    // This module is a library that hands its exceptions and thread changes
    // to the main program's runtime.
    bool forwarding = false;
    HMODULE mainModule = nullptr;
    // The capture points are this module's own to install.
    bool ownHooks = true;
    bool initializing = false;
    bool finalizing = false;
    DWORD mainThreadId = 0;
    // The freeze watchdog's thread while it runs: what it hands over is
    // about the main thread.
    DWORD watchdogThreadId = 0;
};

RuntimeState& Runtime();

}  // namespace faultra
