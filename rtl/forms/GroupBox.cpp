/*
 * Draws a framed group of controls in a class of its own. The background is filled in the
 * inherited colour, and an etched rectangle is drawn with the caption set into its top edge.
 * Children are clipped out of its painting.
 */
#include "rtl/forms/GroupBox.h"

namespace rtl {

GroupBox::GroupBox(Control* parent, std::string name, const std::string& caption, const Bounds& bounds)
    : Control(parent, std::move(name), {"TGroupBox", nullptr}, WS_VISIBLE | WS_CLIPCHILDREN,
              WS_EX_CONTROLPARENT, bounds, caption) {}

void GroupBox::paint(HDC dc) {
    RECT client;
    GetClientRect(handle(), &client);
    HGDIOBJ oldFont = SelectObject(dc, FontHandle(font()));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);

    RECT frame = client;
    // The frame's top line runs through the caption's middle: a text height of 13 moves it down 6
    // pixels.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);

    const std::string caption = text();
    if (!caption.empty()) {
        RECT textRect{8, 0, client.right - 8, metrics.tmHeight};
        // Measures only; textRect is shrunk to the caption, so the opaque drawing that follows
        // blanks just the part of the frame line behind the text.
        DrawTextA(dc, caption.c_str(), -1, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(color()));
        SetTextColor(dc, ColorToRGB(font().color));
        DrawTextA(dc, caption.c_str(), -1, &textRect, DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

LRESULT GroupBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            fillBackground(reinterpret_cast<HDC>(wParam));
            return TRUE;
        case WM_PAINT:
            return paintWith([this](HDC dc) { paint(dc); });
        case WM_SETTEXT: {
            // The caption is painted by this class, so a new text needs a repaint after the
            // default procedure stores it.
            const LRESULT result = Control::handleMessage(message, wParam, lParam);
            invalidate();
            return result;
        }
    }
    return Control::handleMessage(message, wParam, lParam);
}

}  // namespace rtl
