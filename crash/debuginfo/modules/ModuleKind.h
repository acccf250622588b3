#pragma once
#include <cstdint>

namespace faultra {

enum ModuleKindValue : uint8_t {
    kModuleNotAnalysed = 0,  // also: headers that cannot be read
    kModuleProgram = 1,
    kModuleRuntimePackage = 2,
    kModuleLibrary = 3,
};

// What the image headers of the loaded module say it is: a library that
// carries the resources "PACKAGEINFO" and "PACKAGEOPTIONS" is a run-time
// package.
uint8_t ModuleKindOf(uint32_t instance);

}  // namespace faultra
