/*
 * Builds a mask indexed by kind: with only StackWalkModeA set, the result is 1<<4 | 1<<2 = 20.
 */
#include "crash/debuginfo/stack/ShownKinds.h"

#include "crash/debuginfo/stack/StackEntry.h"

namespace faultra {

uint32_t ShownKinds(const TFaultraModuleOptions& options) {
    const uint8_t flags = options.CallStackFlags();
    uint32_t kinds = 1u << kKindLine;
    if (flags & (1u << StackWalkModeA)) kinds |= 1u << kKindRoutine;
    if (flags & (1u << StackWalkModeB)) kinds |= 1u << kKindUnit;
    return kinds;
}

}  // namespace faultra
