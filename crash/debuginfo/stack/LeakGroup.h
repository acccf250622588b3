#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

// The addresses recorded when one kind of leaked block was allocated.
struct LeakedBlocks {
    std::vector<uint32_t> allocationAddresses;  // at most kLeakAddresses are used
    std::string typeName;                       // class name, or kDataLeakType
    int32_t totalSize = 0;
    int32_t count = 0;
};
constexpr size_t kLeakAddresses = 35;
// The type of a leaked block that is no object of a known class.
constexpr const char* kDataLeakType = "Data";

// Appends the group of one kind of leaked block: its allocation addresses
// resolved, keeping only those with a known routine. A group whose first
// kept frame has no line is left out altogether.
void AppendLeakGroup(TFaultraStackList& list, const LeakedBlocks& blocks);

}  // namespace faultra
