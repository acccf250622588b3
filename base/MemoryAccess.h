#pragma once
#include <cstddef>

namespace base {

// Bytes readable from `address`, following region after region until
// `length` is covered or a region that cannot be read is met. The runtime
// tests every foreign pointer with it before reading.
size_t ReadableBytes(const void* address, size_t length);

// True when every byte of the range lies in committed, readable memory.
bool IsReadable(const void* address, size_t length);

}  // namespace base
