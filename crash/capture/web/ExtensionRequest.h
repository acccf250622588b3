#pragma once
#include <httpext.h>
#include <windows.h>

#include <string>

namespace faultra {

class DetourList;

using ExtensionProc = DWORD(WINAPI*)(EXTENSION_CONTROL_BLOCK*);
// Serves a request through the extension's own routine: where an exception
// that escapes the extension meets the runtime.
using ExtensionServing = DWORD (*)(ExtensionProc extension, EXTENSION_CONTROL_BLOCK* block);

// "HttpExtensionProc" of `module`, detoured: on every request the runtime
// remembers the request's control block and puts its own write routine in
// place of the server's, which keeps what the extension writes as the last
// page and passes it on; then `serve` runs the extension.
void InstallExtensionRequests(DetourList& detours, HMODULE module, ExtensionServing serve);

// Answers the request that thread `threadId` is serving with a page of the
// runtime's own: status 200, the header through the server's support
// routine, the page through the server's write routine. False when that
// thread serves no request or the server refused.
bool AnswerExtensionRequest(DWORD threadId, const std::string& header, const std::string& page);

}  // namespace faultra
