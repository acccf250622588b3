#include "rtl/forms/GraphicsUnit.h"

#include "rtl/forms/Color.h"
#include "rtl/forms/Control.h"
#include "rtl/forms/Font.h"

namespace rtl {
namespace {

void FinalizeGraphics() {
    ReleaseBrushes();
    ReleaseFonts();
    UnregisterWindowClasses();
}

}  // namespace

const Unit kGraphicsUnit = {"Graphics", nullptr, FinalizeGraphics};

}  // namespace rtl
