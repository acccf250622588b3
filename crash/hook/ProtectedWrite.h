#pragma once
#include <cstddef>

namespace faultra {

// Writes into code or import tables: makes the range writable, copies, puts
// the previous protection back and flushes the instruction cache.
bool ProtectedWrite(void* address, const void* bytes, size_t count);

// A protected write of a 5-byte relative jump from `address` to `target`.
bool WriteJump(void* address, const void* target);

}  // namespace faultra
