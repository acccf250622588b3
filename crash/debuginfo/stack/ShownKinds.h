#pragma once
#include <cstdint>

#include "crash/config/ModuleOptions.h"

namespace faultra {

// The kinds of stack entries reports show, as bits over the kind numbers:
// always lines (16); export-table routines (4) with StackWalkModeA; units
// without lines (8) with StackWalkModeB. Kinds 0 and 1 never.
uint32_t ShownKinds(const TFaultraModuleOptions& options);

}  // namespace faultra
