/*
 * Draws bitmaps with the colour of their top-left pixel treated as transparent, using a memory DC
 * that holds the bitmap while it is read. TransparentColour reads that same pixel and returns it
 * without drawing.
 */
#include "crash/dialogs/TransparentBitmap.h"

namespace faultra {

COLORREF TransparentColour(HBITMAP bitmap) {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const COLORREF colour = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    return colour;
}

void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    BITMAP facts{};
    GetObjectA(bitmap, sizeof facts, &facts);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The bitmap must be selected into the memory DC before GetPixel can read its corner, so both
    // the size and the key colour come from the bitmap itself.
    TransparentBlt(dc, x, y, facts.bmWidth, facts.bmHeight, memory, 0, 0, facts.bmWidth, facts.bmHeight,
                   GetPixel(memory, 0, 0));
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace faultra
