#pragma once
#include <windows.h>

namespace faultra {

// The fonts of one report dialog, made when it opens and destroyed with it.
struct DialogFonts {
    DialogFonts();
    ~DialogFonts();
    DialogFonts(const DialogFonts&) = delete;
    DialogFonts& operator=(const DialogFonts&) = delete;

    HFONT normal = nullptr;  // the system's message font
    HFONT bold = nullptr;
    HFONT link = nullptr;   // underlined
    HFONT fixed = nullptr;  // for texts the user types or reads as code
};

}  // namespace faultra
