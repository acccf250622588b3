#pragma once
#include <cstddef>

namespace rtl {

// The library's memory manager: every operator new and delete of the
// program, the C++ runtime's own included, goes through this table, so that
// whoever replaces it (the leak tracker) sees every block. A replacement
// keeps the previous table and passes on what it does not handle itself.
// `caller` points at the stack slot that holds the return address into the
// code that asked for the memory; the stack above it is that code's.
struct MemoryManager {
    void* (*get)(size_t size, void* const* caller);                  // null when there is no memory
    void (*release)(void* block);                                    // never called with null
    void* (*resize)(void* block, size_t size, void* const* caller);  // never called with null
};

MemoryManager GetMemoryManager();
void SetMemoryManager(const MemoryManager& manager);

// The library's own raw blocks, through the same table.
void* GetMemory(size_t size);
void FreeMemory(void* block);
void* ResizeMemory(void* block, size_t size);

}  // namespace rtl
