#pragma once
#include <string>

#include "tools/demo/DemoCatalogue.h"

namespace demo {

// Does the damage to the table family written at `tablePath` (its .DB, and
// the .PX beside it). Throws when the table is too small for that damage.
void ApplyDamage(Damage damage, const std::string& tablePath);

}  // namespace demo
