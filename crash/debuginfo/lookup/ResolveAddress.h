#pragma once
#include <cstdint>
#include <memory>

#include "crash/debuginfo/stack/StackEntry.h"

namespace faultra {

class TFaultraModulesList;

// The one way a code address becomes a stack entry: its module, then, as far
// as known, unit, class, routine and line — from the module's own line table,
// else its foreign debug source, else its export table. Frames of the
// runtime's own units are shown as module-only frames, except in the
// internal error log.
std::unique_ptr<TFaultraStackEntry> ResolveAddress(uint32_t address, uint32_t threadId, bool isFirstAddress,
                                                   bool liveStack);
std::unique_ptr<TFaultraStackEntry> ResolveAddress(TFaultraModulesList& modules, uint32_t address, uint32_t threadId,
                                                   bool isFirstAddress, bool liveStack);

// For showing a single address: a module that gives nothing more than its
// name gets a foreign debug source opened first, if there is one.
std::unique_ptr<TFaultraStackEntry> ResolveAddressForDisplay(uint32_t address);

}  // namespace faultra
