/*
 * Runs a program event on the faulting thread, then publishes the options, redoing the duplicate
 * lookup only when the event changed the log settings that lookup depends on.
 */
#include "crash/capture/handling/EventGateway.h"

#include <string>

#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

void RaiseOnFaultingThread(ExceptionBeingHandled& exception, const std::function<void()>& event) {
    TFaultraModuleOptionsEx& options = *exception.options;
    // Captured before the event, so that changes the handler makes can be detected.
    const uint8_t logFlags = options.LogFlags();
    const std::string logLocation = options.LogLocation();
    RunOnFaultingThread(event);
    if (!exception.bugIdentifier.empty() && (options.LogFlags() != logFlags || options.LogLocation() != logLocation))
        exception.duplicate = IsLoggedDuplicate(options, exception.bugIdentifier);
    options.Publish();
}

}  // namespace faultra
