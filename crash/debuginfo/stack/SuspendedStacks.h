#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// Another thread whose stack goes into a call stack.
struct ThreadToWalk {
    uint32_t threadId;
    HANDLE handle;               // allows suspending, resuming and reading the context
    uint32_t stackBase;          // one past the stack's highest byte
    const uint8_t* creatorStack;  // copy of the creating thread's stack, or null
    uint32_t creatorStackSize;
};

// The stacks of other threads, copied while the threads are suspended and
// walked once they all run again: a thread suspended inside the heap holds
// its lock, and resolving addresses allocates. So taking the copies
// allocates nothing, and the room for them is made beforehand.
class SuspendedStacks {
public:
    explicit SuspendedStacks(std::vector<ThreadToWalk> threads);

    // Suspends every thread, reads its registers, copies its stack from the
    // stack pointer to the base (at most the walk's limit) and its creator's
    // copy, and resumes every thread it suspended. A thread whose context
    // cannot be read, or whose instruction or stack pointer is 0, gets no copy.
    void take();

    // For each thread in order: the walk of its stack, then of its creator's
    // copy (found on the creator's stack: not live).
    void walk(TFaultraStackList& list, bool resolve) const;

private:
    struct Copy {
        ThreadToWalk thread;
        std::unique_ptr<uint8_t[]> stack;
        uint32_t stackBytes = 0;
        std::unique_ptr<uint8_t[]> creator;
        uint32_t creatorBytes = 0;
        bool suspended = false;
        bool taken = false;
    };
    static void copyThread(Copy& copy);

    std::vector<Copy> copies_;
    // The system's own: the program's import may lead to the thread
    // registry's wrapper, whose lock the caller holds while it takes the copies.
    DWORD(WINAPI* resumeThread_)(HANDLE);
};

}  // namespace faultra
