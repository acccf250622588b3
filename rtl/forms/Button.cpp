/*
 * Draws a push button in the program: the constructor requests BS_OWNERDRAW, and drawItem paints
 * the face, the frame, the caption in the font's colour and the focus rectangle. Clicks reach
 * onClick through BN_CLICKED notifications.
 */
#include "rtl/forms/Button.h"

namespace rtl {

Button::Button(Control* parent, std::string name, const std::string& caption, const Bounds& bounds)
    : Control(parent, std::move(name), {"TButton", "BUTTON"},
              WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, bounds, caption) {
    setColor(clBtnFace);
}

// BM_CLICK makes a click from code take the same notification path as a mouse click.
void Button::click() { SendMessageA(handle(), BM_CLICK, 0, 0); }

void Button::commandNotification(WORD code) {
    // Also a click sent as a message cannot press a disabled button.
    if (code == BN_CLICKED && enabled() && onClick) onClick();
}

void Button::drawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    FillRect(dc, &r, BrushOf(color()));
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

    // The device context's previous font is put back after the caption is drawn.
    HGDIOBJ oldFont = SelectObject(dc, FontHandle(font()));
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = r;
    if (pressed) OffsetRect(&textRect, 1, 1);
    const std::string caption = text();
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // A disabled caption is drawn twice, first in the highlight colour one pixel down and right,
    // then in the shadow colour at its place, for an engraved look.
    if (disabled) {
        OffsetRect(&textRect, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, caption.c_str(), -1, &textRect, format);
        OffsetRect(&textRect, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
        SetTextColor(dc, ColorToRGB(font().color));
    }
    DrawTextA(dc, caption.c_str(), -1, &textRect, format);
    SelectObject(dc, oldFont);

    // The focus rectangle sits 4 pixels inside the frame and is not drawn on a disabled button.
    if ((item.itemState & ODS_FOCUS) && !disabled) {
        InflateRect(&r, -4, -4);
        DrawFocusRect(dc, &r);
    }
}

}  // namespace rtl
