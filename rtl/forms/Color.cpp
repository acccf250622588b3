/*
 * Resolves colours to RGB, looking up the system colour when the top bit is set, and keeps one
 * solid brush per resolved RGB value until ReleaseBrushes deletes them all.
 */
#include "rtl/forms/Color.h"

#include <map>

namespace rtl {

COLORREF ColorToRGB(Color color) {
    return (color & 0x80000000u) ? GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

namespace {
// Keyed by the resolved RGB value, so a system colour and a plain RGB colour that currently match
// share one brush.
std::map<COLORREF, HBRUSH> brushes;
}

HBRUSH BrushOf(Color color) {
    const COLORREF rgb = ColorToRGB(color);
    // operator[] inserts a null handle for a new colour, so the brush is created only on first
    // use; if creation fails, the next call tries again.
    HBRUSH& brush = brushes[rgb];
    if (!brush) brush = CreateSolidBrush(rgb);
    return brush;
}

void ReleaseBrushes() {
    for (auto& [rgb, brush] : brushes) DeleteObject(brush);
    brushes.clear();
}

}  // namespace rtl
