#pragma once
#include <httpext.h>
#include <windows.h>

#include <string>

namespace faultra {

class DetourList;

// "HttpExtensionProc" of `module`, detoured: on every request the runtime
// remembers the request's control block and puts its own write routine in
// place of the server's, which keeps what the extension writes as the last
// page and passes it on.
void InstallExtensionRequests(DetourList& detours, HMODULE module);

// Answers the request being served with a page of the runtime's own: status
// 200, the header through the server's support routine, the page through
// the server's write routine. False without a request or when the server
// refused.
bool AnswerExtensionRequest(const std::string& header, const std::string& page);

}  // namespace faultra
