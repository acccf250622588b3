/*
 * Keeps the program-wide cursor in one file-level variable; setCursor stores it and shows it at
 * once, and applyCursor maps HourGlass to the wait shape and anything else to the arrow.
 */
#include "rtl/forms/Screen.h"

#include <windows.h>

namespace rtl {
namespace {
Cursor current = Cursor::Default;
}

Cursor Screen::cursor() { return current; }

void Screen::setCursor(Cursor cursor) {
    current = cursor;
    applyCursor();
}

void Screen::applyCursor() {
    const LPCSTR shape = current == Cursor::HourGlass ? reinterpret_cast<LPCSTR>(IDC_WAIT)
                                                      : reinterpret_cast<LPCSTR>(IDC_ARROW);
    SetCursor(LoadCursorA(nullptr, shape));
}

}  // namespace rtl
