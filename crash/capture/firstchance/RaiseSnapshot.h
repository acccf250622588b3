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

    struct Facts {
        DWORD ownerThreadId;
        const void* address;
        uintptr_t stackStart;  // where on the owner's stack the copy begins
        const uint8_t* bytes;  // null without a buffer
        size_t size;
    };
    Facts facts();

private:
    std::mutex lock_;
    uint8_t* buffer_ = nullptr;
    DWORD ownerThreadId_ = 0;
    const void* address_ = nullptr;
    uintptr_t stackStart_ = 0;
    size_t size_ = 0;
};

RaiseSnapshot& TheRaiseSnapshot();

}  // namespace faultra
