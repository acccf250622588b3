#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace rtl {

// A message box owned by the program's active window; returns the button.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

// Where boxes go instead of the screen while nobody is there to answer them;
// the sink's result is the box's answer. An empty sink restores the screen.
using MessageBoxSink = std::function<int(const std::string& text, const std::string& caption, UINT flags)>;
void SetMessageBoxSink(MessageBoxSink sink);

// The common case: the text, the program's title, one OK button.
void ShowMessage(const std::string& text);

}  // namespace rtl
