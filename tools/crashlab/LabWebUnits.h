#pragma once
#include <cstddef>

#include "rtl/UnitTable.h"

namespace crashlab {

// The units the web builds of the lab run with, the crash runtime last.
extern const rtl::Unit kWebLabUnits[];
extern const size_t kWebLabUnitCount;

}  // namespace crashlab
