#pragma once
#include <windows.h>

namespace base {

// A module's export as the function type the caller calls it by; null when
// there is no module or it does not export the name.
template <class Function>
Function ExportedProcedure(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace base
