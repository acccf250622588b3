#pragma once
#include <windows.h>

#include "crash/leaks/TrackedBlock.h"

namespace faultra {

// Blocks that the module's variables still hold, directly or through other
// such blocks, are those of objects with static storage: the C++ runtime
// releases them when the process exits, after the leak report, so they are
// no leaks. They are dropped from the report. The module's writable
// sections are read word by word; only a word that points at a block's
// first byte holds it. Under the live list's lock.
void DropBlocksHeldByStatics(TrackedBlockHeader* head, HMODULE module);

}  // namespace faultra
