/*
 * Follows one jump through an import slot: code starting FF 25 names a slot in its next four
 * bytes, and the slot holds the destination.
 */
#include "crash/debuginfo/stack/ImportThunk.h"

#include <cstring>

#include "base/MemoryAccess.h"

namespace faultra {

uint32_t SkipImportThunk(uint32_t address) {
    const auto* code = reinterpret_cast<const uint8_t*>(uintptr_t{address});
    if (!base::IsReadable(code, 8) || code[0] != 0xFF || code[1] != 0x25) return address;
    uint32_t slot;
    std::memcpy(&slot, code + 2, 4);
    const auto* pointer = reinterpret_cast<const uint8_t*>(uintptr_t{slot});
    if (!base::IsReadable(pointer, 4)) return address;
    uint32_t target;
    std::memcpy(&target, pointer, 4);
    return target;
}

}  // namespace faultra
