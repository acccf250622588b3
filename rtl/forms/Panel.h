#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

enum class Bevel { None, Raised };

// A plain container, optionally framed by a raised bevel; it shows no text.
class Panel : public Control {
public:
    Panel(Control* parent, std::string name, const Bounds& bounds, Bevel bevel);

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Bevel bevel_;
};

}  // namespace rtl
