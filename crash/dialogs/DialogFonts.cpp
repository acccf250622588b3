#include "crash/dialogs/DialogFonts.h"

#include <cstdint>
#include <initializer_list>

namespace faultra {
namespace {

// Faces that hold the characters of the user's code page: the Western
// set has its own, any other falls back to faces every system has.
bool WesternCharacterSet() {
    CHARSETINFO info{};
    const UINT codePage = GetACP();
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(codePage)), &info, TCI_SRCCODEPAGE))
        return false;
    return info.ciCharset == ANSI_CHARSET;
}

HFONT FixedFont() {
    const bool western = WesternCharacterSet();
    HDC screen = GetDC(nullptr);
    const int points = western ? 8 : 10;
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                       western ? "Lucida Console" : "Courier New");
}

}  // namespace

DialogFonts::DialogFonts() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTA font = metrics.lfMessageFont;
    normal = CreateFontIndirectA(&font);
    font.lfWeight = FW_BOLD;
    bold = CreateFontIndirectA(&font);
    font.lfWeight = metrics.lfMessageFont.lfWeight;
    font.lfUnderline = TRUE;
    link = CreateFontIndirectA(&font);
    fixed = FixedFont();
}

DialogFonts::~DialogFonts() {
    for (HFONT font : {normal, bold, link, fixed})
        if (font) DeleteObject(font);
}

}  // namespace faultra
