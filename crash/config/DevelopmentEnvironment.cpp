/*
 * Detects a development tool's process in two ways. One is the main program's file name: GDB.EXE
 * or WINEDBG.EXE, compared without regard to case. The other is whether a given process owns a
 * top-level window of class "TAppBuilder", which it finds by enumerating every top-level window.
 */
#include "crash/config/DevelopmentEnvironment.h"

#include "base/AsciiCase.h"
#include "base/PathPieces.h"

namespace faultra {
namespace {

struct WindowSearch {
    DWORD processId;
    bool found;
};

// This is the EnumWindows callback. Returning FALSE stops enumeration at the first match. A class
// name longer than 31 characters is truncated, so it can never equal "TAppBuilder".
BOOL CALLBACK MatchBuilderWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && std::string(name) == "TAppBuilder") {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool IsDevelopmentEnvironmentProgram(const std::string& mainProgramPath) {
    const std::string name = base::FileNameOf(mainProgramPath);
    // Only the file name counts, so the folder the program runs from makes no difference.
    return base::SameTextIgnoringCase(name, "GDB.EXE") || base::SameTextIgnoringCase(name, "WINEDBG.EXE");
}

bool InsideDevelopmentEnvironment() {
    char path[MAX_PATH] = {};
    // A null module handle names the main executable. A longer path is cut to MAX_PATH, and the
    // file name is then taken from whatever was returned.
    GetModuleFileNameA(nullptr, path, sizeof path);
    return IsDevelopmentEnvironmentProgram(path);
}

bool HasDevelopmentEnvironmentWindow(DWORD processId) {
    WindowSearch search{processId, false};
    EnumWindows(MatchBuilderWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace faultra
