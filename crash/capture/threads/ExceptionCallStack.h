#pragma once
#include <cstdint>

#include "crash/capture/threads/ThreadsList.h"
#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// The thread that raised the exception, as its capture recorded it.
struct FaultingThreadStack {
    uint32_t threadId;
    uint32_t raiseAddress;
    uint32_t walkStart;  // the stack pointer at the raise (WalkStart or StackCursor)
    uint32_t stackBase;  // one past the stack's highest byte
    // A list the capture point supplied (the notification's StackTrace): it
    // stands for the walk of the faulting thread's stack.
    const TFaultraStackList* readyList = nullptr;
};

// Appends the call stack of one exception, every address resolved, in the
// order reports show it: the faulting thread from its raise address, then
// the copy of its creator's stack; then every other thread of `snapshot`
// (the registry copy taken when handling began) that `callStackFlags`
// selects — threads not started through the run-time library with
// ListSystemThreads, those started through it with ListLibraryThreads, never
// the main thread — each from its stack pointer, followed by its creator's
// copy. Those threads are suspended, while `registry`'s write lock is held,
// only as long as their stacks are copied.
void BuildExceptionCallStack(TFaultraStackList& list, const FaultingThreadStack& faulting,
                             const TFaultraThreadsList& snapshot, TFaultraThreadsList& registry,
                             uint8_t callStackFlags);

}  // namespace faultra
