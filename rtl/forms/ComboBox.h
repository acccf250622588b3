#pragma once
#include <functional>

#include "rtl/forms/Control.h"

namespace rtl {

// A drop-down list whose text cannot be edited.
class ComboBox : public Control {
public:
    ComboBox(Control* parent, std::string name, int left, int top, int width);

    std::function<void()> onChange;

    void clear();
    void add(const std::string& item);
    int count() const;
    std::string item(int index) const;
    // -1 when nothing is selected.
    int itemIndex() const;
    void setItemIndex(int index);

protected:
    void commandNotification(WORD code) override;
};

}  // namespace rtl
