#pragma once
#include <cstdint>
#include <vector>

namespace faultra {

// The instances of every module loaded in this process: through PSAPI on
// the NT line of Windows, through a tool-help snapshot on the older one.
std::vector<uint32_t> LoadedModuleInstances();

}  // namespace faultra
