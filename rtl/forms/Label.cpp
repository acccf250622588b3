/*
 * Wraps static text as either an auto-sized or a fixed label. An auto-sized label measures its
 * text in its font whenever the text or font changes, and resizes itself around a fixed anchor
 * edge. The parent's WM_CTLCOLORSTATIC sets the colours and makes the text background transparent.
 */
#include "rtl/forms/Label.h"

namespace rtl {
namespace {

constexpr DWORD kLabelStyle = WS_VISIBLE | SS_NOPREFIX;

}  // namespace

// Created with zero size; the constructor body sizes it.
Label::Label(Control* parent, std::string name, const std::string& text, int x, int top, Alignment alignment)
    : Control(parent, std::move(name), {"TLabel", "STATIC"},
              kLabelStyle | (alignment == Alignment::Right ? SS_RIGHT : SS_LEFT), 0, {x, top, 0, 0}, text),
      autoSize_(true),
      alignment_(alignment),
      anchorX_(x) {
    // Called here because adjustSize is not dispatched to this class during the base constructor,
    // and autoSize_ is only set after it.
    adjustSize();
}

Label::Label(Control* parent, std::string name, const std::string& text, const Bounds& bounds)
    : Control(parent, std::move(name), {"TLabel", "STATIC"}, kLabelStyle | SS_LEFT, 0, bounds, text),
      autoSize_(false),
      alignment_(Alignment::Left),
      anchorX_(bounds.left) {}

void Label::adjustSize() {
    // Also reached from setText and setFont; fixed labels keep their size.
    if (!autoSize_ || !handle()) return;
    HDC dc = GetDC(handle());
    HGDIOBJ old = SelectObject(dc, FontHandle(font()));
    // An empty caption is measured as one blank, so the label keeps a size.
    std::string measured = text();
    if (measured.empty()) measured = " ";
    SIZE size{};
    GetTextExtentPoint32A(dc, measured.c_str(), static_cast<int>(measured.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(handle(), dc);
    // For a right-aligned label the right edge stays put: an anchor of 200 and a text 57 wide give
    // a left edge of 143.
    const int left = alignment_ == Alignment::Right ? anchorX_ - size.cx : anchorX_;
    setBounds({left, bounds().top, size.cx, metrics.tmHeight});
}

HBRUSH Label::controlColor(HDC dc) {
    HBRUSH brush = Control::controlColor(dc);
    // The text cells are not filled, so the returned brush shows through behind the text.
    SetBkMode(dc, TRANSPARENT);
    return brush;
}

}  // namespace rtl
