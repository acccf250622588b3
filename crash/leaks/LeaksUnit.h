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

// An exception ended a thread of the program: what that thread held is never
// released, and the program reports no leaks at its end.
void ForgoLeakReport();

}  // namespace faultra
