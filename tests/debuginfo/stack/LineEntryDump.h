#pragma once
#include <fstream>
#include <string>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra::testing {

// Writes every kind-4 entry of the lists it is given to
// "<test program's folder>\stack-entries\<test name>.tsv", for the host-side
// check against the image's DWARF (tests/debuginfo/dwarf).
class LineEntryDump {
public:
    LineEntryDump();
    void add(const TFaultraStackList& list);
    void add(const TFaultraStackEntry& entry);
    size_t count() const { return count_; }

private:
    std::ofstream out_;
    size_t count_ = 0;
};

}  // namespace faultra::testing
