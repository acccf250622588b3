#pragma once
#include <windows.h>

namespace faultra {

// The dialogs' bitmaps are drawn with their top-left pixel's colour left
// out.
COLORREF TransparentColour(HBITMAP bitmap);
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y);

}  // namespace faultra
