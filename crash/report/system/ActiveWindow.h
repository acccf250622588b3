#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The active-controls items: the foreground window's class and text.
std::string WindowClassText(HWND window);
// At most 256 characters, read through the default window procedure so
// that no program code runs, each run of control characters one blank.
std::string WindowCaptionText(HWND window);
// A text with each run of control characters made one blank.
std::string WithoutControlRuns(const std::string& text);

}  // namespace faultra
