#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "crash/config/ModuleOptions.h"

namespace faultra {

// 16 lines, each a stack word from `walkStart` beside 16 bytes from
// `raiseAddress`; none unless 64 bytes of stack and 256 of memory are readable.
std::string BuildStackDump(uint32_t walkStart, uint32_t raiseAddress);

// The registers (each "????    " without a context) and the stack dump under
// their titles.
std::string BuildCpuPart(const CONTEXT* context, uint32_t walkStart, uint32_t raiseAddress,
                         const TFaultraModuleOptions& options);

}  // namespace faultra
