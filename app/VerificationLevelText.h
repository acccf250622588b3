#pragma once
#include <cstdint>

namespace app {

// What the message line says for a verification's error level; levels the
// library does not define read as level 1.
const char* VerificationLevelText(int32_t level);

}  // namespace app
