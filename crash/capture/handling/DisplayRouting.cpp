/*
 * Chooses where a report appears and writes its console form: the route depends on the requested
 * mode and on whether the program is a web or console program, and the console text goes to
 * standard output in a single write.
 */
#include "crash/capture/handling/DisplayRouting.h"

#include <windows.h>

#include "crash/capture/ProgramKind.h"

namespace faultra {

Display RouteOf(DisplayMode mode, bool webProgram, bool consoleProgram) {
    switch (mode) {
        case DisplayMode::Automatic:
            if (webProgram) return Display::WebPage;
            return consoleProgram ? Display::Console : Display::Dialog;
        case DisplayMode::Desktop:
            return consoleProgram ? Display::Console : Display::Dialog;
        case DisplayMode::WebPage:
            return Display::WebPage;
    }
    // Reached only for a mode value outside the enumerators; the dialog is the fallback.
    return Display::Dialog;
}

bool ReportOnDesktop(DisplayMode mode) {
    return mode == DisplayMode::Desktop || (mode == DisplayMode::Automatic && !IsConsoleProgram() && !IsWebProgram());
}

bool WriteConsoleReport(const std::string& introduction, const std::string& report) {
    const std::string text = introduction + "\r\n\r\n" + report + "\r\n";
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    // Succeeds only with a usable output handle and every byte written by the one call, so a
    // partial write counts as failure.
    return output && output != INVALID_HANDLE_VALUE &&
           WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace faultra
