#pragma once
#include <windows.h>

#include <string>

namespace base {

// The loaded module whose image holds `address`, or null.
HMODULE ModuleContaining(const void* address);

// File name of the loaded module whose image holds `address`, or "".
std::string ModuleFileNameOf(const void* address);

}  // namespace base
