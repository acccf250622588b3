#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

// A multi-line text box without a border, holding as much text as the system allows.
class Memo : public Control {
public:
    Memo(Control* parent, std::string name, const Bounds& bounds);

    void clear();
    // Appends a line (every line ends with CR LF) and scrolls it into view.
    void addLine(const std::string& line);
};

}  // namespace rtl
