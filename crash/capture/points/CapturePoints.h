#pragma once

namespace faultra {

struct HookingLayer;

// Where the runtime sees the program's exceptions, installed at start-up in
// this order and taken out at shut-down: the unhandled-exception procedure
// (the C++ terminate handler and the library's thread procedures), the
// mapping of processor and system exceptions, the application object's
// handle- and show-exception methods (detours), the end of a catch block,
// the raise and re-raise, the exceptions escaping registered threads, the
// thread functions (import patches), and a web program's output and entry.
// Procedure variables are put back here; detours and import patches by the
// hooking layer's own shut-down.
void InstallCapturePoints(HookingLayer& hooks);
void RemoveCapturePoints();

// Each point on its own.
void InstallUnhandledExceptionProcedure();
void RemoveUnhandledExceptionProcedure();
void InstallExceptionMapping();
void RemoveExceptionMapping();
void InstallApplicationHooks(HookingLayer& hooks);
void InstallEndCatchHook();
void RemoveEndCatchHook();
void InstallRaiseNotification();
void RemoveRaiseNotification();
void InstallThreadExceptionCapture();

}  // namespace faultra
