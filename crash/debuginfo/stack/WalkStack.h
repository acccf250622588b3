#pragma once
#include <cstdint>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// The most a walk scans of one stack.
constexpr uint32_t kLongestStackScan = 102400;

// Appends the frames of one stack to `list`: `firstAddress` (when not 0) as
// the first frame, then every 32-bit slot from `stackStart` (the stack
// pointer) to `stackEnd` (the stack's last byte; at most kLongestStackScan
// bytes are scanned) whose value is the return address of a CALL in readable
// code. No frame pointers are needed; no memory is read before it is found
// readable. Then the entries this walk appended are cleaned up. Without
// `resolve`, frames get their module's instance and path only.
void WalkStack(TFaultraStackList& list, uint32_t firstAddress, uint32_t stackStart, uint32_t stackEnd,
               uint32_t threadId, bool liveStack, bool resolve);

}  // namespace faultra
