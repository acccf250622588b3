/*
 * Tells whether memory can be read without touching it, by asking the system about region after
 * region, and reads the calling thread's stack range from its thread information block.
 */
#include "base/MemoryAccess.h"

#include <windows.h>

#include <cstdint>

namespace base {
namespace {

bool ReadableProtection(DWORD protect) {
    // Guard and uncached pages count as unreadable; the low byte holds the base protection that
    // the switch tests.
    if (protect & (PAGE_GUARD | PAGE_NOCACHE)) return false;
    switch (protect & 0xFF) {
        case PAGE_READONLY: case PAGE_READWRITE: case PAGE_WRITECOPY: case PAGE_EXECUTE:
        case PAGE_EXECUTE_READ: case PAGE_EXECUTE_READWRITE: case PAGE_EXECUTE_WRITECOPY:
            return true;
        default:
            return false;
    }
}

}  // namespace

size_t ReadableBytes(const void* address, size_t length) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    uintptr_t cursor = start;
    while (cursor - start < length) {
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(reinterpret_cast<const void*>(cursor), &info, sizeof info)) break;
        if (info.State != MEM_COMMIT || !ReadableProtection(info.Protect)) break;
        const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        // Guards against a region that would not move the cursor forward.
        if (regionEnd <= cursor) break;
        cursor = regionEnd;
    }
    const size_t readable = cursor - start;
    // The last region may reach past the range, hence the clamp; a length of 0 gives 0.
    return readable < length ? readable : length;
}

bool IsReadable(const void* address, size_t length) {
    return address && ReadableBytes(address, length) >= length;
}

StackBounds CurrentStackBounds() {
    // The thread information block, at fs:0, holds the base at 4 and the limit at 8.
    StackBounds bounds;
    asm("movl %%fs:4, %0" : "=r"(bounds.base));
    asm("movl %%fs:8, %0" : "=r"(bounds.limit));
    return bounds;
}

}  // namespace base
