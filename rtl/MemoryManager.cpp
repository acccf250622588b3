/*
 * Routes the plain and nothrow forms of global new and delete, and GetMemory, FreeMemory and
 * ResizeMemory, through a replaceable table of get, release and resize functions that defaults to
 * malloc, free and realloc. Each allocating entry passes the address of its caller's
 * return-address slot, so a manager can tell where a request came from.
 */
#include "rtl/MemoryManager.h"

#include <cstdlib>
#include <new>

namespace rtl {
namespace {

void* SystemGet(size_t size, void* const*) { return std::malloc(size); }
void SystemRelease(void* block) { std::free(block); }
void* SystemResize(void* block, size_t size, void* const*) { return std::realloc(block, size); }

// Read on every call and replaced whole by SetMemoryManager.
MemoryManager current = {SystemGet, SystemRelease, SystemResize};

// The slot that holds the return address of the calling routine's caller:
// every entry below keeps a frame pointer for it.
#define RTL_CALLER_SLOT (static_cast<void* const*>(__builtin_frame_address(0)) + 1)

void* GetOrThrow(size_t size, void* const* caller) {
    // A zero-byte request becomes one byte, so each new returns a distinct non-null block.
    if (size == 0) size = 1;
    for (;;) {
        if (void* block = current.get(size, caller)) return block;
        std::new_handler handler = std::get_new_handler();
        // Without a new_handler the failure throws; with one, the request is retried after each
        // handler call.
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* GetOrNull(size_t size, void* const* caller) noexcept {
    // Any exception, including one a new_handler throws, becomes a null result for the nothrow
    // forms.
    try {
        return GetOrThrow(size, caller);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

MemoryManager GetMemoryManager() { return current; }
void SetMemoryManager(const MemoryManager& manager) { current = manager; }

// Kept out of line so it has its own frame and the slot belongs to its caller; unlike new, a zero
// size goes to the manager unchanged and failure gives null.
__attribute__((noinline)) void* GetMemory(size_t size) { return current.get(size, RTL_CALLER_SLOT); }
void FreeMemory(void* block) {
    // A null block never reaches the manager's release.
    if (block) current.release(block);
}
__attribute__((noinline)) void* ResizeMemory(void* block, size_t size) {
    // A null block is an allocation, as with realloc.
    if (!block) return current.get(size, RTL_CALLER_SLOT);
    return current.resize(block, size, RTL_CALLER_SLOT);
}

}  // namespace rtl

// Kept out of line so the slot passed down is that of the code calling new.
__attribute__((noinline)) void* operator new(size_t size) { return rtl::GetOrThrow(size, RTL_CALLER_SLOT); }
__attribute__((noinline)) void* operator new[](size_t size) { return rtl::GetOrThrow(size, RTL_CALLER_SLOT); }
__attribute__((noinline)) void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return rtl::GetOrNull(size, RTL_CALLER_SLOT);
}
__attribute__((noinline)) void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return rtl::GetOrNull(size, RTL_CALLER_SLOT);
}
void operator delete(void* block) noexcept { rtl::FreeMemory(block); }
void operator delete[](void* block) noexcept { rtl::FreeMemory(block); }
void operator delete(void* block, size_t) noexcept { rtl::FreeMemory(block); }
void operator delete[](void* block, size_t) noexcept { rtl::FreeMemory(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { rtl::FreeMemory(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { rtl::FreeMemory(block); }
