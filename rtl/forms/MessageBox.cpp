/*
 * Sends every message box either to a replaceable sink, held in one function-local static, or to
 * the screen. On screen the owner is the active window, or the main form when nothing is active.
 */
#include "rtl/forms/MessageBox.h"

#include "rtl/Application.h"

namespace rtl {
namespace {

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
    if (Sink()) return Sink()(text, caption, flags);
    HWND owner = GetActiveWindow();
    if (!owner && App().mainForm()) owner = App().mainForm()->handle();
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void ShowMessage(const std::string& text) { ShowMessageBox(text, App().title(), MB_OK); }

}  // namespace rtl
