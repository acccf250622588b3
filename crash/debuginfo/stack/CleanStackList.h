#pragma once
#include <cstddef>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// The clean-up after a walk, over the entries from `firstIndex` on: a call
// site found again within the next two frames of its module stays only at
// its later place, and the frames left on the stack by calls that already
// returned (between a routine's entry frame and the frame inside that
// routine) are hidden. Hidden entries stay, with kind 0.
void CleanStackList(TFaultraStackList& list, size_t firstIndex);

}  // namespace faultra
