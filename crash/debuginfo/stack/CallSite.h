#pragma once
#include <cstdint>

namespace faultra {

// The frames a stack value stands for when it is the return address of a
// CALL: the call site, preceded for a direct call by the called routine's
// entry. None when the bytes before it are no call the walk trusts.
struct CallFrames {
    uint32_t addresses[2];
    int count = 0;
};

// Reads nothing it has not tested for readability first.
CallFrames CallFramesBehind(uint32_t returnAddress);

}  // namespace faultra
