#pragma once
#include <cstdint>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// The calling thread's stack base: one past its highest byte.
void* CurrentStackBase();

// Walks the calling thread's stack to its base, from `from` or, when that
// is 0, from the caller's frame.
void WalkCurrentThread(TFaultraStackList& list, uint32_t threadId, bool resolve, uint32_t from = 0);

}  // namespace faultra
