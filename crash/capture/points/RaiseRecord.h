#pragma once
#include <windows.h>

#include <cstdint>

#include "crash/capture/ThreadCaptureState.h"

namespace faultra {

// The system exception record that stands for a raise statement of the
// library: its code and flags, and its seven parameters in order (return
// address of the raise, object, the raising code's EBX, ESI, EDI, EBP, ESP).
constexpr DWORD kLibraryRaiseCode = 0x0EEDFADE;
constexpr DWORD kLibraryRaiseFlags = 1;
constexpr DWORD kLibraryRaiseParameters = 7;

// The debugger's thread-naming exception, which is never reported.
constexpr DWORD kThreadNamingCode = 0x406D1388;
bool IsThreadNamingRecord(const EXCEPTION_RECORD& record);

// Fills the thread's saved context and system record from a raise
// statement, its stack position and counter register being the thread's
// RaiseStackPointer and RaiseCounterRegister; the call stack is walked from
// that stack position.
void RecordRaiseStatement(TThreadCaptureState& state, const uint32_t (&parameters)[kLibraryRaiseParameters]);

}  // namespace faultra
