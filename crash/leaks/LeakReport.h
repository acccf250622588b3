#pragma once
#include <windows.h>

#include <cstdint>

#include "crash/debuginfo/stack/LeakGroup.h"

namespace faultra {

// What the runtime does with the leaks the report finds: `reset` makes it
// able to report again (it has shut down by then; false when it cannot),
// `addLeak` takes one group, `showLeaks` reports them all at once;
// `finished` ends every leak report, with leaks or without.
struct LeakReportHandOver {
    bool (*reset)() = nullptr;
    void (*addLeak)(const LeakedBlocks& group) = nullptr;
    void (*showLeaks)() = nullptr;
    void (*finished)() = nullptr;
};
void SetLeakReportHandOver(const LeakReportHandOver& handOver);

// The blocks still in the live list are leaks: grouped by where and how
// big they were allocated, named by their type and handed to the runtime.
// They are never given back here: the C++ runtime's own clean-up, which
// runs after the last unit, may still release some of them. New blocks are
// no longer tracked from here on. Each section's fault is shown with its
// name. `module` is the one the tracker is part of, whose variables may
// still hold blocks.
void ReportLeaks(HMODULE module);

}  // namespace faultra
