#pragma once
#include "rtl/UnitTable.h"

namespace faultra {

// The leak tracker ("QLeaks"): the first unit of a program that carries the
// runtime and the last to finalize. When this module's data switch leak
// detection on, it tracks every block from its initialization on and
// reports what is left at its finalization.
extern const rtl::Unit kLeaksUnit;

// This module's tracker is on.
bool LeakCatching();

}  // namespace faultra
