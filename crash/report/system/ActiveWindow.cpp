/*
 * Reads a window's class name and caption for the report, and collapses each run of control
 * characters in a text to one blank.
 */
#include "crash/report/system/ActiveWindow.h"

namespace faultra {

std::string WindowClassText(HWND window) {
    char name[256] = "";
    return window && GetClassNameA(window, name, sizeof name) ? std::string(name) : std::string();
}

std::string WithoutControlRuns(const std::string& text) {
    std::string clean;
    bool inRun = false;
    for (const char c : text) {
        // Bytes below 32 count as control characters. Only the first byte of a run adds a blank,
        // so "a\r\nb" becomes "a b".
        const bool control = static_cast<unsigned char>(c) < 32;
        if (control && !inRun) clean += ' ';
        if (!control) clean += c;
        inRun = control;
    }
    return clean;
}

std::string WindowCaptionText(HWND window) {
    if (!window) return {};
    char text[257] = "";
    // The 257-byte buffer leaves room for 256 characters and the terminator.
    DefWindowProcA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return WithoutControlRuns(text);
}

}  // namespace faultra
