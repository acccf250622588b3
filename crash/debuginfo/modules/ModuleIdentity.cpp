/*
 * Links addresses and instances to module identity. VirtualQuery gives the allocation base of an
 * address, and the loader's file name for an instance is stripped of native prefixes and has its
 * short components expanded.
 */
#include "crash/debuginfo/modules/ModuleIdentity.h"

#include <windows.h>

namespace faultra {

// Committed memory outside any image still gives its allocation base. CreateModuleInfo then
// returns null because the path is empty.
uint32_t ModuleInstanceOf(uintptr_t address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) || info.State != MEM_COMMIT)
        return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.AllocationBase));
}

std::string WithoutNativePrefix(const std::string& path) {
    const size_t question = path.find('?');
    if (question == std::string::npos) return path;
    const size_t colon = path.find(':', question);
    if (colon == std::string::npos || colon == 0) return path;
    return path.substr(colon - 1);
}

std::string ModuleFilePath(uint32_t instance) {
    if (!instance) return {};
    char name[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(uintptr_t{instance}), name, sizeof name);
    // A name that fills the buffer may be truncated, so it counts as no module.
    if (length == 0 || length >= sizeof name) return {};
    std::string path = WithoutNativePrefix(std::string(name, length));
    // Only paths containing '~' can hold short components. A failed expansion keeps the path as it
    // was.
    if (path.find('~') != std::string::npos) {
        char longPath[MAX_PATH] = "";
        const DWORD longLength = GetLongPathNameA(path.c_str(), longPath, sizeof longPath);
        if (longLength > 0 && longLength < sizeof longPath) path.assign(longPath, longLength);
    }
    return path;
}

}  // namespace faultra
