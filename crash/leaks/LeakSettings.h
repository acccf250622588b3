#pragma once
#include <windows.h>

#include <cstdint>

namespace faultra {

// The leak flags this module's data hold for the start of the process (the
// main program's, when this module's data say to use those); 0 without
// usable data.
uint8_t ModuleLeakFlags(HMODULE module);

}  // namespace faultra
