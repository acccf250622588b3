#pragma once
#include "rtl/UnitTable.h"

namespace rtl {

// Frees the program's cached brushes and fonts when the program ends.
extern const Unit kGraphicsUnit;

}  // namespace rtl
