#pragma once
#include <cstddef>
#include <cstdint>

namespace base {

// Bytes readable from `address`, following region after region until
// `length` is covered or a region that cannot be read is met. The runtime
// tests every foreign pointer with it before reading.
size_t ReadableBytes(const void* address, size_t length);

// True when every byte of the range lies in committed, readable memory.
bool IsReadable(const void* address, size_t length);

// The calling thread's committed stack: from its current limit (the lowest
// committed address) up to its base (the highest).
struct StackBounds {
    uintptr_t limit;
    uintptr_t base;
};
StackBounds CurrentStackBounds();

}  // namespace base
