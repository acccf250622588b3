#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "crash/config/ModuleOptions.h"

namespace faultra {

// 16 lines, each a stack word from `walkStart` beside 16 bytes from
// `raiseAddress`; none unless 64 bytes of stack and 256 of memory are readable.
// The words are read at `stackWords` when not 0 (a copy of the stack taken
// before the stack changed), still shown at their addresses from `walkStart`.
std::string BuildStackDump(uint32_t walkStart, uint32_t raiseAddress, uint32_t stackWords = 0);

// The registers (each "????    " without a context) and the stack dump under
// their titles.
std::string BuildCpuPart(const CONTEXT* context, uint32_t walkStart, uint32_t raiseAddress,
                         const TFaultraModuleOptions& options, uint32_t stackWords = 0);

}  // namespace faultra
