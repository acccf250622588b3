#pragma once
#include <string>

namespace faultra {

// "adapter (driver version - RAM n MB)", the memory part only when known.
std::string VideoCardText();

}  // namespace faultra
