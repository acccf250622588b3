#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The runtime sits inside a development tool's own process rather than in a
// program being developed: the main program is a debugger front end (gdb or
// winedbg). The runtime then installs no capture point, watchdog or leak
// tracking, so that the tool is never hooked.
bool IsDevelopmentEnvironmentProgram(const std::string& mainProgramPath);
bool InsideDevelopmentEnvironment();

// A top-level window of the development environment ("TAppBuilder") belongs
// to the process.
bool HasDevelopmentEnvironmentWindow(DWORD processId);

}  // namespace faultra
