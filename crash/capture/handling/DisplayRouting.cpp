#include "crash/capture/handling/DisplayRouting.h"

#include <windows.h>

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
    return Display::Dialog;
}

bool IsConsoleProgram() {
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

bool ReportOnDesktop(DisplayMode mode) {
    return mode == DisplayMode::Desktop || (mode == DisplayMode::Automatic && !IsConsoleProgram());
}

bool WriteConsoleReport(const std::string& introduction, const std::string& report) {
    const std::string text = introduction + "\r\n\r\n" + report + "\r\n";
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    return output && output != INVALID_HANDLE_VALUE &&
           WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace faultra
