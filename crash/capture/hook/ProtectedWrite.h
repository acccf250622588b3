#pragma once
#include <cstddef>
#include <string>

namespace faultra {

// Writes into code or import tables: makes the range writable, copies, puts
// the previous protection back and flushes the instruction cache.
bool ProtectedWrite(void* address, const void* bytes, size_t count);

// A protected write of a 5-byte relative jump from `address` to `target`.
bool WriteJump(void* address, const void* target);

// True on the NT line of Windows (false on the older consumer line).
bool IsNtPlatform();

// File name of the module containing `address`, or "".
std::string ModuleFileNameOf(const void* address);

}  // namespace faultra
