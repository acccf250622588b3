#include "crash/debuginfo/stack/CurrentThreadStack.h"

#include "crash/debuginfo/stack/WalkStack.h"

namespace faultra {

namespace {
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }
}  // namespace

void* CurrentStackBase() {
    // The thread information block's stack base (fs:[4]).
    void* base;
    __asm__("movl %%fs:4, %0" : "=r"(base));
    return base;
}

__attribute__((noinline)) void WalkCurrentThread(TFaultraStackList& list, uint32_t threadId, bool resolve,
                                                 uint32_t from) {
    // From this routine's own frame: its return address is the caller's call site.
    const uint32_t start = from ? from : AddressOf(__builtin_frame_address(0));
    WalkStack(list, 0, start, AddressOf(CurrentStackBase()) - 1, threadId, true, resolve);
}

}  // namespace faultra
