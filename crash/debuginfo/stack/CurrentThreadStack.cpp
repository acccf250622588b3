#include "crash/debuginfo/stack/CurrentThreadStack.h"

#include "base/AddressValue.h"
#include "crash/debuginfo/stack/WalkStack.h"

namespace faultra {

void* CurrentStackBase() {
    // The thread information block's stack base (fs:[4]).
    void* base;
    __asm__("movl %%fs:4, %0" : "=r"(base));
    return base;
}

__attribute__((noinline)) void WalkCurrentThread(TFaultraStackList& list, uint32_t threadId, bool resolve,
                                                 uint32_t from) {
    // From this routine's own frame: its return address is the caller's call site.
    const uint32_t start = from ? from : base::AddressValue(__builtin_frame_address(0));
    WalkStack(list, 0, start, base::AddressValue(CurrentStackBase()) - 1, threadId, true, resolve);
}

}  // namespace faultra
