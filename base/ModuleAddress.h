#pragma once
#include <windows.h>

namespace base {

// The loaded module whose image holds `address`, or null.
HMODULE ModuleContaining(const void* address);

}  // namespace base
