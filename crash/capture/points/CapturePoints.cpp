/*
 * Installs and removes the runtime's points of contact with the program's exceptions. Removal puts
 * back only the four procedure variables, each undone in reverse order of installation.
 */
#include "crash/capture/points/CapturePoints.h"

#include "crash/capture/LibraryModules.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/points/ExtensionExceptions.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/capture/web/WebPages.h"
#include "crash/hook/HookingLayer.h"

namespace faultra {

void InstallCapturePoints(HookingLayer& hooks) {
    InstallUnhandledExceptionProcedure();
    InstallExceptionMapping();
    InstallApplicationHooks(hooks);
    InstallEndCatchHook();
    InstallRaiseNotification();
    InstallThreadExceptionCapture();
    // Thread wrappers patch the imports of this module's library modules as well.
    InstallThreadWrappers(hooks.imports, LibraryModules());
    // Server extension requests are routed through ServeExtensionRequest.
    InstallWebEntryPoints(hooks, Runtime().thisModule, &ServeExtensionRequest);
}

void RemoveCapturePoints() {
    RemoveRaiseNotification();
    RemoveEndCatchHook();
    RemoveExceptionMapping();
    RemoveUnhandledExceptionProcedure();
}

}  // namespace faultra
