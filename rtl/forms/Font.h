#pragma once
#include <windows.h>

#include <string>

#include "rtl/forms/Color.h"

namespace rtl {

struct Font {
    std::string name = "MS Sans Serif";
    int points = 8;
    bool bold = false;
    Color color = clWindowText;

    Font withBold() const { Font f = *this; f.bold = true; return f; }
    Font withColor(Color c) const { Font f = *this; f.color = c; return f; }
    Font withPoints(int p) const { Font f = *this; f.points = p; return f; }
};

// The GDI font for a description, at 96 dots per inch; cached for the life
// of the program.
HFONT FontHandle(const Font& font);
void ReleaseFonts();

}  // namespace rtl
