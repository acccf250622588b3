/*
 * A container control that erases its own background and, when Raised, draws a raised inner edge
 * around its client area; every other message goes on to Control.
 */
#include "rtl/forms/Panel.h"

namespace rtl {

Panel::Panel(Control* parent, std::string name, const Bounds& bounds, Bevel bevel)
    : Control(parent, std::move(name), {"TPanel", nullptr}, WS_VISIBLE | WS_CLIPCHILDREN,
              WS_EX_CONTROLPARENT, bounds),
      bevel_(bevel) {}

LRESULT Panel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            fillBackground(reinterpret_cast<HDC>(wParam));
            // Returning TRUE reports the background as erased, so Windows does not erase it a
            // second time.
            return TRUE;
        case WM_PAINT:
            return paintWith([this](HDC dc) {
                if (bevel_ != Bevel::Raised) return;
                RECT r;
                GetClientRect(handle(), &r);
                DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            });
    }
    return Control::handleMessage(message, wParam, lParam);
}

}  // namespace rtl
