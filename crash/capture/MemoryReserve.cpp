/*
 * Keeps at most one 5 MB reservation in a file-level pointer. Take does nothing while the
 * reservation is held, and Release clears the pointer.
 */
#include "crash/capture/MemoryReserve.h"

#include <windows.h>

namespace faultra {
namespace {
void* reserve = nullptr;
}

void MemoryReserve::Take() {
    if (!reserve) reserve = VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
}

void MemoryReserve::Release() {
    if (reserve) VirtualFree(reserve, 0, MEM_RELEASE);
    reserve = nullptr;
}

bool MemoryReserve::Held() { return reserve != nullptr; }

}  // namespace faultra
