#pragma once
#include "rtl/forms/Component.h"

namespace rtl {

// A container of non-visual objects, owned by the application.
class DataModule : public Component {
public:
    using Component::Component;
};

}  // namespace rtl
