/*
 * Builds the fonts a report dialog draws with from the system's message font and the charset of
 * the user's ANSI code page, and deletes them when the dialog ends. The four proportional fonts
 * differ from the message font only in weight and underline. The fixed-pitch and list fonts take
 * their face and size from that charset.
 */
#include "crash/dialogs/DialogFonts.h"

#include <cstdint>
#include <initializer_list>

namespace faultra {
namespace {

// The ANSI code page goes in as a pointer-sized value, the form TCI_SRCCODEPAGE asks for; code
// page 1252 gives ANSI_CHARSET, and a code page with no charset gives DEFAULT_CHARSET.
int UserCharset() {
    CHARSETINFO info{};
    const UINT codePage = GetACP();
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(codePage)), &info, TCI_SRCCODEPAGE))
        return DEFAULT_CHARSET;
    return static_cast<int>(info.ciCharset);
}

HFONT FixedPitchFont(const char* face, int points) {
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height in pixels: 8 points on a 96 dpi screen give
    // -MulDiv(8, 96, 72) = -11.
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face);
}

}  // namespace

DialogFonts::DialogFonts() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTA font = metrics.lfMessageFont;
    normal = CreateFontIndirectA(&font);
    // Each step changes the one LOGFONT in place, so the order counts: bold, then bold underlined,
    // then the weight put back for plain underlined.
    font.lfWeight = FW_BOLD;
    bold = CreateFontIndirectA(&font);
    font.lfUnderline = TRUE;
    linkBold = CreateFontIndirectA(&font);
    font.lfWeight = metrics.lfMessageFont.lfWeight;
    link = CreateFontIndirectA(&font);

    charset = UserCharset();
    const bool western = charset == ANSI_CHARSET;
    points = western ? 8 : 10;
    fixedFace = western ? "Lucida Console" : "Courier New";
    fixed = FixedPitchFont(fixedFace.c_str(), points);
    list = FixedPitchFont(western ? "Tahoma" : "Courier New", points);
}

DialogFonts::~DialogFonts() {
    for (HFONT font : {normal, bold, link, linkBold, fixed, list})
        if (font) DeleteObject(font);
}

}  // namespace faultra
