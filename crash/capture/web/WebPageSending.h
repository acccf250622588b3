#pragma once
#include <windows.h>

#include <string>

#include "crash/capture/ProgramKind.h"

namespace faultra {

// The response header in front of an error page of `size` bytes; the
// scripts' own carries the status line.
std::string WebPageHeader(WebProgramKind kind, size_t size);

// Answers the web request with `page` as `program` receives its requests (a
// server extension: the request the faulting thread `threadId` serves).
// False, with a warning, when it was not sent (or no web program is
// recognised).
bool SendWebPage(const WebProgram& program, DWORD threadId, const std::string& page);

}  // namespace faultra
