#pragma once

namespace rtl {

enum class Cursor { Default, HourGlass };

// Program-wide mouse cursor: while it is not Default, every window of the
// program shows it.
class Screen {
public:
    static Cursor cursor();
    static void setCursor(Cursor cursor);
    // Shows the program-wide cursor now (used on WM_SETCURSOR).
    static void applyCursor();
};

}  // namespace rtl
