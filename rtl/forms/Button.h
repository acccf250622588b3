#pragma once
#include <functional>

#include "rtl/forms/Control.h"

namespace rtl {

// A push button drawn by the program, so that its caption can take the
// font's colour.
class Button : public Control {
public:
    Button(Control* parent, std::string name, const std::string& caption, const Bounds& bounds);

    std::function<void()> onClick;
    // Presses the button as a click of the mouse does.
    void click();

protected:
    void commandNotification(WORD code) override;
    void drawItem(const DRAWITEMSTRUCT& item) override;
};

}  // namespace rtl
