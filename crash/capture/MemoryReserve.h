#pragma once

namespace faultra {

// 5 MB of address space held back so that a report can still be built when
// the process has used up the rest: released when handling starts, taken
// again when it ends.
class MemoryReserve {
public:
    static constexpr unsigned long kSize = 0x500000;

    static void Take();
    static void Release();
    static bool Held();
};

}  // namespace faultra
