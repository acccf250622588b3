/*
 * Holds one process-wide copy of a raising thread's stack in a buffer of kCapacity bytes, guarded
 * by one mutex. allocate creates the buffer once and resets its size, and release frees it. take
 * overwrites the copy on each raise and records the owning thread, the raise site and the origin.
 * copyOfRaise hands the bytes back only to that same thread, when it asks about the same raise
 * site.
 */
#include "crash/capture/firstchance/RaiseSnapshot.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/MemoryAccess.h"

namespace faultra {

void RaiseSnapshot::allocate() {
    std::lock_guard<std::mutex> hold(lock_);
    // With nothrow the buffer stays null when allocation fails; take then copies nothing and
    // copyOfRaise returns an empty Copy.
    if (!buffer_) buffer_ = new (std::nothrow) uint8_t[kCapacity];
    size_ = 0;
}

void RaiseSnapshot::release() {
    std::lock_guard<std::mutex> hold(lock_);
    delete[] buffer_;
    buffer_ = nullptr;
    size_ = 0;
}

void RaiseSnapshot::take(uintptr_t savedStackPointer, const void* address, bool libraryRaise) {
    const auto [low, high] = base::CurrentStackBounds();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // A saved position outside the open range (low, high), such as 0, falls back to this
    // function's own frame.
    const uintptr_t start = savedStackPointer > low && savedStackPointer < high ? savedStackPointer : here;
    std::lock_guard<std::mutex> hold(lock_);
    if (!buffer_) return;
    ownerThreadId_ = GetCurrentThreadId();
    address_ = RaiseSite(address, libraryRaise);
    origin_ = start;
    // Everything between the stack limit and the base is committed.
    size_ = std::min<size_t>(high > start ? high - start : 0, kCapacity);
    std::memcpy(buffer_, reinterpret_cast<const void*>(start), size_);
}

RaiseSnapshot::Copy RaiseSnapshot::copyOfRaise(const void* address, bool libraryRaise) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!buffer_ || ownerThreadId_ != GetCurrentThreadId() || address_ != RaiseSite(address, libraryRaise)) return {};
    return {buffer_, size_, origin_};
}

const void* RaiseSnapshot::RaiseSite(const void* address, bool libraryRaise) {
    // Moves a library raise 5 bytes back, to before the call of the library's raise; any other
    // address is used as it stands.
    return libraryRaise ? static_cast<const uint8_t*>(address) - 5 : address;
}

RaiseSnapshot& TheRaiseSnapshot() {
    static RaiseSnapshot snapshot;
    return snapshot;
}

}  // namespace faultra
