/*
 * Maps two adjacent pages, makes the second inaccessible, and places test bytes so they end
 * exactly at the boundary; reading even one byte beyond them faults.
 */
#include "GuardedBuffer.h"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace testsupport {

// Throws if either the mapping or the protection change fails, so a constructed buffer always has
// its guard page.
GuardedBuffer::GuardedBuffer() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous;
    if (!base_ || !VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous))
        throw std::runtime_error("guard page not set up");
#else
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("guard page not set up");
    base_ = static_cast<std::uint8_t*>(pages);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) throw std::runtime_error("guard page not set up");
#endif
}

GuardedBuffer::~GuardedBuffer() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, 2 * page_);
#endif
}

const std::uint8_t* GuardedBuffer::Place(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() > page_) throw std::length_error("more bytes than a page");
    // The start is the page end minus the count, so three bytes land at the last three addresses
    // before the guard; empty input returns the guard page's first address.
    std::uint8_t* start = base_ + page_ - bytes.size();
    if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
    return start;
}

}  // namespace testsupport
