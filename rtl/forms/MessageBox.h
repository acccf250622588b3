#pragma once
#include <windows.h>

#include <string>

namespace rtl {

// A message box owned by the program's active window; returns the button.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

// The common case: the text, the program's title, one OK button.
void ShowMessage(const std::string& text);

}  // namespace rtl
