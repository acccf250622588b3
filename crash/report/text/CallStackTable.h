#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/text/ThreadFacts.h"

namespace faultra {

// The call-stack table of a report: the entries whose kind is among
// `shownKinds` (bits by kind number), grouped by thread with a header row
// per group, labels from the options' texts; ends with an empty line.
std::string CallStackTable(const TFaultraStackList& stack, uint32_t shownKinds, const TFaultraModuleOptions& options,
                           const ThreadFactsLookup& threadFacts);

// One entry's cells: address, module file, unit, class, procedure, line
// ("line[lines into the routine]", empty without a line).
std::vector<std::string> CallStackCells(const TFaultraStackEntry& entry);

// The header of the group the entry starts; `markers` puts the report's
// "*" before an exception thread's header and "+" before a memory leak's.
std::string CallStackGroupHeader(const TFaultraStackEntry& entry, const TFaultraModuleOptions& options,
                                 const ThreadFactsLookup& threadFacts, bool markers);

}  // namespace faultra
