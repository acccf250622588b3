#pragma once
#include <cstdint>
#include <string>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/text/ThreadFacts.h"

namespace faultra {

// The call-stack table of a report: the entries whose kind is among
// `shownKinds` (bits by kind number), grouped by thread with a header row
// per group, labels from the options' texts; ends with an empty line.
std::string CallStackTable(const TFaultraStackList& stack, uint32_t shownKinds, const TFaultraModuleOptions& options,
                           const ThreadFactsLookup& threadFacts);

}  // namespace faultra
