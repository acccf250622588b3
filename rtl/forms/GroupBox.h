#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

// An etched frame with a caption at its top left, holding other controls.
class GroupBox : public Control {
public:
    GroupBox(Control* parent, std::string name, const std::string& caption, const Bounds& bounds);

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc);
};

}  // namespace rtl
