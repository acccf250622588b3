#pragma once
#include <windows.h>

#include <cstdint>

namespace faultra {

// What the runtime keeps per thread, zero when the thread starts.
struct TThreadCaptureState {
    char LastReportedClass[65];
    void* LastReportedAddress;
    uintptr_t WalkStart;
    uintptr_t RaiseStackPointer;
    uint32_t RaiseCounterRegister;
    CONTEXT SavedContext;
    EXCEPTION_RECORD SavedOsInfo;
    bool HandlingActive;
    // The thread-registry wrappers must leave the registry alone (the
    // handler thread, and the watchdog while it holds the main thread).
    bool RegistryBypass;
    volatile LONG FirstChanceBusy;
};

// The calling thread's state.
TThreadCaptureState& CurrentCaptureState();

}  // namespace faultra
