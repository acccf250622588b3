#pragma once
#include "crash/capture/web/ExtensionRequest.h"

namespace faultra {

// Runs a server extension's request. An exception that escapes the
// extension is the runtime's, with display mode 2 (the error page answers
// the request): the request then ends as failed, or, when the runtime
// leaves the exception to the extension's own handling, it travels on to
// the server.
DWORD ServeExtensionRequest(ExtensionProc extension, EXTENSION_CONTROL_BLOCK* block);

}  // namespace faultra
