#pragma once
#include "rtl/UnitTable.h"

namespace app {

// Mendora's routine names in its module data are enciphered; the crash
// runtime asks the program for the password when it reads them, at its own
// start-up already, so this unit comes before the runtime's.
extern const rtl::Unit kDebugDataPasswordUnit;

}  // namespace app
