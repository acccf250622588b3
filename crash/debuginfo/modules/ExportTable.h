#pragma once
#include <cstdint>

#include "crash/debuginfo/modules/FunctionsList.h"

namespace faultra {

// The named exports of the module loaded at `instance`, read from its loaded
// image. Empty when its headers, its code or its export directory cannot be
// read. Exports outside the code section (data) count one byte long.
TFaultraFunctionsList ReadExportTable(uint32_t instance);

}  // namespace faultra
