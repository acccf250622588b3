#pragma once
#include <cstdint>
#include <string>

#include "DebugInfoSource.h"

namespace faultra {

// The module loaded at `instance`, its image limited to the bytes that can be
// read now. The image must stay loaded while a source is being opened.
ForeignModule LoadedForeignModule(uint32_t instance, const std::string& filePath);

}  // namespace faultra
