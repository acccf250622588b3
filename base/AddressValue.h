#pragma once
#include <cstdint>

namespace base {

// A pointer as the 32-bit address that stack entries, module records and
// reports hold.
inline uint32_t AddressValue(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace base
