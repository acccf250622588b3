#pragma once
#include <windows.h>

#include <cstdint>
#include <mutex>

namespace faultra {

// A copy of the raising thread's stack taken at the raise, so that the call
// stack of an exception can still be built once its stack has been unwound.
// One per process, under its own lock; each raise replaces it.
class RaiseSnapshot {
public:
    static constexpr size_t kCapacity = 102400;

    // The buffer lives from start-up to shut-down.
    void allocate();
    void release();

    // Copies from the saved stack position (when it lies inside the thread's
    // committed stack, else from the current one) up to the stack base, at
    // most the capacity.
    void take(uintptr_t savedStackPointer, const void* address, bool libraryRaise);

    // The copy of the calling thread's stack taken at the raise at
    // `address`: its bytes, null (and size 0) when the last copy is of
    // another raise or thread, or there is no buffer; and the address on the
    // thread's stack its first byte was copied from.
    struct Copy {
        const uint8_t* bytes;
        size_t size;
        uintptr_t origin;
    };
    Copy copyOfRaise(const void* address, bool libraryRaise);

private:
    // Where the raise was made: before the call of the library's raise.
    static const void* RaiseSite(const void* address, bool libraryRaise);

    std::mutex lock_;
    uint8_t* buffer_ = nullptr;
    DWORD ownerThreadId_ = 0;
    const void* address_ = nullptr;
    size_t size_ = 0;
    uintptr_t origin_ = 0;
};

RaiseSnapshot& TheRaiseSnapshot();

}  // namespace faultra
