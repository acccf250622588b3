#pragma once
#include <cstddef>

#include "rtl/UnitTable.h"

namespace crashlab {

// The units every build of the lab runs with, the crash runtime last.
extern const rtl::Unit kLabUnits[];
extern const size_t kLabUnitCount;

}  // namespace crashlab
