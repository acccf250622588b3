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

// Shows the wait cursor program-wide while it lives, on every way out.
class WaitCursor {
public:
    WaitCursor() { Screen::setCursor(Cursor::HourGlass); }
    ~WaitCursor() { Screen::setCursor(Cursor::Default); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace rtl
