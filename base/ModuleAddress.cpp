/*
 * Maps an address to the loaded module whose image holds it, and to that module's file name.
 */
#include "base/ModuleAddress.h"

namespace base {

HMODULE ModuleContaining(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

std::string ModuleFileNameOf(const void* address) {
    const HMODULE module = ModuleContaining(address);
    if (!module) return {};
    // Zero-filled so that a failing GetModuleFileNameA still returns "".
    char name[MAX_PATH] = {};
    GetModuleFileNameA(module, name, sizeof name);
    return name;
}

}  // namespace base
