#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

// A single-line edit box of the standard height.
class Edit : public Control {
public:
    Edit(Control* parent, std::string name, int left, int top, int width, bool readOnly);
};

}  // namespace rtl
