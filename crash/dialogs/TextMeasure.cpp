/*
 * Measures text on the screen's device context in a given font: the width of one line, the height
 * of word-wrapped text, and the height of a line. Each call borrows the screen DC through
 * Measuring. Measuring selects the font, then puts the previous object back and releases the DC
 * when its scope ends.
 */
#include "crash/dialogs/TextMeasure.h"

namespace faultra {
namespace {

// The screen's device context with the font chosen, for one measurement.
class Measuring {
public:
    explicit Measuring(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~Measuring() {
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

int TextWidth(HFONT font, const std::string& text) {
    Measuring measuring(font);
    SIZE size{};
    GetTextExtentPoint32A(measuring.dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int WrappedTextHeight(HFONT font, const std::string& text, int width) {
    Measuring measuring(font);
    RECT r{0, 0, width, 0};
    // An empty text still takes its line.
    const std::string measured = text.empty() ? " " : text;
    // DT_CALCRECT makes DrawTextA draw nothing and only extend r's bottom to fit the lines wrapped
    // at `width`. DT_NOPREFIX keeps '&' as a literal character.
    DrawTextA(measuring.dc(), measured.c_str(), static_cast<int>(measured.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    return r.bottom - r.top;
}

int LineHeight(HFONT font) {
    Measuring measuring(font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(measuring.dc(), &metrics);
    return metrics.tmHeight;
}

}  // namespace faultra
