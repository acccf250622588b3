/*
 * Allocates two executable pages at 32-bit addresses, fills the first with 0x90 and guards the
 * second, then writes raw bytes at absolute addresses. endingBefore hands out spots 0x20 apart in
 * the first page, and guardIntact checks that the guard still stands.
 */
#include "GuardedCode.h"

#include <cstring>
#include <stdexcept>

namespace faultra::testing {

GuardedCode::GuardedCode() {
    void* pages = VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    if (!pages) throw std::runtime_error("no memory for code");
    base_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pages));
    // Only the first page is filled, and before the guard goes on, so the fill never touches the
    // guard page.
    std::memset(pages, 0x90, 4096);
    DWORD previous = 0;
    if (!VirtualProtect(reinterpret_cast<void*>(uintptr_t{guarded(0)}), 4096, PAGE_EXECUTE_READWRITE | PAGE_GUARD,
                        &previous))
        throw std::runtime_error("no guard page");
}

GuardedCode::~GuardedCode() { VirtualFree(reinterpret_cast<void*>(uintptr_t{base_}), 0, MEM_RELEASE); }

bool GuardedCode::guardIntact() const {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(reinterpret_cast<const void*>(uintptr_t{guarded(0)}), &info, sizeof info);
    return (info.Protect & PAGE_GUARD) != 0;
}

void GuardedCode::put(uint32_t address, const std::vector<uint8_t>& bytes) const {
    std::memcpy(reinterpret_cast<void*>(uintptr_t{address}), bytes.data(), bytes.size());
}

void GuardedCode::put32(uint32_t address, uint32_t value) const {
    std::memcpy(reinterpret_cast<void*>(uintptr_t{address}), &value, 4);
}

uint32_t GuardedCode::endingBefore(const std::vector<uint8_t>& bytes) {
    // Advancing first makes the first spot 0x60, so five bytes land at base_ + 0x5B to 0x5F and
    // base_ + 0x60 is returned.
    next_ += 0x20;
    const uint32_t returnAddress = readable(next_);
    put(returnAddress - static_cast<uint32_t>(bytes.size()), bytes);
    return returnAddress;
}

}  // namespace faultra::testing
