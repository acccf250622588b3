#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The fonts of one report dialog, made when it opens and destroyed with it.
// The faces of the fixed and list fonts hold the characters of the user's
// code page: the Western set has its own, any other falls back to faces
// every system has.
struct DialogFonts {
    DialogFonts();
    ~DialogFonts();
    DialogFonts(const DialogFonts&) = delete;
    DialogFonts& operator=(const DialogFonts&) = delete;

    HFONT normal = nullptr;  // the system's message font
    HFONT bold = nullptr;
    HFONT link = nullptr;      // underlined
    HFONT linkBold = nullptr;  // bold and underlined
    HFONT fixed = nullptr;     // for texts the user types or reads as code
    HFONT list = nullptr;      // the rows of the list pages

    int charset = ANSI_CHARSET;  // of the user's default ANSI code page
    std::string fixedFace;
    int points = 8;  // of the fixed and list fonts
};

}  // namespace faultra
