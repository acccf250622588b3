#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The window that had the keyboard focus when the exception arrived, for the
// report. Its text is left out for read-only edit and memo windows, and a
// password edit's text becomes as many "*" as it has characters.
struct FocusSnapshot {
    HWND window = nullptr;
    HCURSOR cursor = nullptr;
    std::string className;
    std::string text;
};

FocusSnapshot TakeFocusSnapshot(DWORD mainThreadId);

// The masking rule on its own: class name, window style and the text.
std::string MaskedControlText(const std::string& className, LONG style, const std::string& text);

}  // namespace faultra
