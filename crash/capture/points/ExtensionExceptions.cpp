/*
 * Wraps a server extension call so that an escaping exception goes to ExceptionManager with
 * display mode WebPage.
 */
#include "crash/capture/points/ExtensionExceptions.h"

#include "crash/capture/LastRaised.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/points/ExceptionManager.h"
#include "rtl/ThrownObjects.h"

namespace faultra {

DWORD ServeExtensionRequest(ExtensionProc extension, EXTENSION_CONTROL_BLOCK* block) {
    try {
        return extension(block);
    } catch (...) {
        // An exception thrown while a faulting-thread callback is pending on this thread passes
        // through untouched.
        if (CallbackPendingHere()) throw;
        void* object = rtl::CurrentThrownObject();
        if (ExceptionManager(object, RaiseAddressOf(object), DisplayMode::WebPage, Runtime().thisModule)) throw;
        return HSE_STATUS_ERROR;
    }
}

}  // namespace faultra
