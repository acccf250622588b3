#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

// A progress bar with the range 0 to 100.
class ProgressBar : public Control {
public:
    ProgressBar(Control* parent, std::string name, const Bounds& bounds);

    int position() const;
    void setPosition(int position);
};

}  // namespace rtl
