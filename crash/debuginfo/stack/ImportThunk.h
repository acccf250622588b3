#pragma once
#include <cstdint>

namespace faultra {

// The target of an import thunk (FF 25: a jump through a pointer) at
// `address`, one level deep; `address` itself when it is none or cannot be read.
uint32_t SkipImportThunk(uint32_t address);

}  // namespace faultra
