/*
 * Draws a pie chart of progress in a window class of its own. A setter stores a value and
 * invalidates the window. WM_PAINT draws the white disc, the black sector and the percentage, with
 * the text inverted where it lies over the sector. It also answers PBM_GETPOS and PBM_GETRANGE
 * with the stored values, as a progress bar would.
 */
#include "rtl/forms/Gauge.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rtl {

Gauge::Gauge(Control* parent, std::string name, const Bounds& bounds)
    : Control(parent, std::move(name), {"TGauge", nullptr}, WS_VISIBLE, 0, bounds) {
    setColor(clWhite);
    // The font's colour is recorded as black; the percentage itself is drawn in colours fixed by
    // paint.
    setFont(font().withColor(clBlack));
}

void Gauge::setMinValue(int value) {
    min_ = value;
    invalidate();
}

void Gauge::setMaxValue(int value) {
    max_ = value;
    invalidate();
}

void Gauge::setProgress(int value) {
    // Clamped to the range whichever limit is larger, so min 50 and max 10 keep the progress
    // between 10 and 50.
    progress_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    invalidate();
}

int Gauge::percentDone() const {
    if (max_ <= min_) return 0;
    // Widened before multiplying, so large ranges do not overflow; 50 between 0 and 200 gives 5000
    // / 200, which is 25.
    return static_cast<int>((static_cast<long long>(progress_ - min_) * 100) / (max_ - min_));
}

void Gauge::paint(HDC dc) {
    RECT r;
    GetClientRect(handle(), &r);
    FillRect(dc, &r, BrushOf(clWhite));

    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);

    // The pie's region, also used to write the text white on black.
    HRGN pie = nullptr;
    const int percent = percentDone();
    if (percent > 0) {
        // The angle is measured from the top: 25 percent gives a quarter turn, so sin is 1 and cos
        // is 0, and the end point lies to the right of the centre at its height.
        const double angle = 2 * 3.14159265358979 * percent / 100.0;
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        const int endX = cx + static_cast<int>(std::lround(std::sin(angle) * r.right));
        const int endY = cy - static_cast<int>(std::lround(std::cos(angle) * r.bottom));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // The shape is recorded as a path and turned into a region, which is used both to fill the
        // sector and to clip the white text.
        BeginPath(dc);
        // At 100 percent the start and end points meet, so the full disc is drawn.
        if (percent >= 100) {
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
        } else {
            // Pie runs counter-clockwise: from the end point back to the top.
            Pie(dc, r.left, r.top, r.right, r.bottom, endX, endY, cx, r.top);
        }
        EndPath(dc);
        pie = PathToRegion(dc);
        FillRgn(dc, pie, BrushOf(clBlack));
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    const std::string label = std::to_string(percent) + "%";
    HGDIOBJ oldFont = SelectObject(dc, FontHandle(font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(clBlack));
    // Drawn black everywhere first; the white copy clipped to the sector then covers the part
    // lying over black.
    DrawTextA(dc, label.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pie) {
        SelectClipRgn(dc, pie);
        SetTextColor(dc, ColorToRGB(clWhite));
        DrawTextA(dc, label.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectClipRgn(dc, nullptr);
        DeleteObject(pie);
    }
    SelectObject(dc, oldFont);
}

LRESULT Gauge::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // paint covers the whole client area, so skipping the erase avoids flicker.
            return TRUE;
        case WM_PAINT:
            return paintWith([this](HDC dc) { paint(dc); });
        case PBM_GETPOS:
            return progress_;
        case PBM_GETRANGE:
            // Non-zero wParam asks for the low limit, zero for the high one.
            return wParam ? min_ : max_;
    }
    return Control::handleMessage(message, wParam, lParam);
}

}  // namespace rtl
