/*
 * Writes bytes into memory that may be read-only or executable by switching the range to
 * PAGE_EXECUTE_READWRITE for the copy. WriteJump builds on this to plant 5-byte relative jumps.
 */
#include "crash/hook/ProtectedWrite.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace faultra {

bool ProtectedWrite(void* address, const void* bytes, size_t count) {
    DWORD previous = 0;
    // When the protection cannot be changed, nothing is written and the call returns false.
    if (!VirtualProtect(address, count, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(address, bytes, count);
    DWORD ignored = 0;
    // Puts the previous protection back; the result of this call is not checked.
    VirtualProtect(address, count, previous, &ignored);
    FlushInstructionCache(GetCurrentProcess(), address, count);
    return true;
}

bool WriteJump(void* address, const void* target) {
    // E9 followed by a rel32 counted from the end of the 5-byte jump.
    uint8_t jump[5] = {0xE9};
    const int32_t displacement = static_cast<int32_t>(reinterpret_cast<uintptr_t>(target) -
                                                      reinterpret_cast<uintptr_t>(address) - 5);
    std::memcpy(jump + 1, &displacement, 4);
    return ProtectedWrite(address, jump, sizeof jump);
}

}  // namespace faultra
