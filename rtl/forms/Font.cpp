/*
 * Turns font descriptions into GDI fonts and caches one per face, size and weight until
 * ReleaseFonts deletes them all. Colour is not part of the key, because it is applied at drawing
 * time.
 */
#include "rtl/forms/Font.h"

#include <map>
#include <tuple>

namespace rtl {

namespace {
std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
}

HFONT FontHandle(const Font& font) {
    HFONT& handle = fonts[{font.name, font.points, font.bold}];
    if (!handle) {
        LOGFONTA lf{};
        // A negative height asks for that character height in pixels: 8 points gives -MulDiv(8,
        // 96, 72), which is -11.
        lf.lfHeight = -MulDiv(font.points, 96, 72);
        lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        lstrcpynA(lf.lfFaceName, font.name.c_str(), LF_FACESIZE);
        handle = CreateFontIndirectA(&lf);
    }
    return handle;
}

void ReleaseFonts() {
    for (auto& [key, handle] : fonts) DeleteObject(handle);
    fonts.clear();
}

}  // namespace rtl
