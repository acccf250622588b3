#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

enum class Alignment { Left, Right };

// Static text. An auto-sized label fits its text: a left-aligned one keeps its
// left edge, a right-aligned one its right edge.
class Label : public Control {
public:
    // Auto-sized; `x` is the left edge, or the right edge when right-aligned.
    Label(Control* parent, std::string name, const std::string& text, int x, int top,
          Alignment alignment = Alignment::Left);
    // Fixed size.
    Label(Control* parent, std::string name, const std::string& text, const Bounds& bounds);

protected:
    void adjustSize() override;
    HBRUSH controlColor(HDC dc) override;

private:
    bool autoSize_;
    Alignment alignment_;
    int anchorX_;
};

}  // namespace rtl
