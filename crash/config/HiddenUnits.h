#pragma once
#include <string>

namespace faultra {

// True for the source files of the runtime itself: their frames are shown
// as module-only frames.
bool IsHiddenUnit(const std::string& unitFile);

}  // namespace faultra
