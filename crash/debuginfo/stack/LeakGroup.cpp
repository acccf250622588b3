/*
 * Resolves one leaked block kind's allocation addresses and appends the named frames, each stamped
 * with the block's type, total size and count.
 */
#include "crash/debuginfo/stack/LeakGroup.h"

#include <algorithm>

#include "crash/debuginfo/lookup/ResolveAddress.h"

namespace faultra {

void AppendLeakGroup(TFaultraStackList& list, const LeakedBlocks& blocks) {
    std::vector<std::unique_ptr<TFaultraStackEntry>> kept;
    const size_t used = std::min(blocks.allocationAddresses.size(), kLeakAddresses);
    for (size_t i = 0; i < used; ++i) {
        auto entry = ResolveAddress(blocks.allocationAddresses[i], 0, i == 0, true);
        if (entry->Kind >= kKindRoutine && entry->Kind <= kKindLine) kept.push_back(std::move(entry));
    }
    // Frames are gathered first so that a rejected group appends nothing; a full list may still
    // take only part of one.
    if (kept.empty() || kept.front()->Kind != kKindLine) return;
    for (auto& entry : kept) {
        entry->IsLeak = 1;
        entry->LeakTypeName.assign(blocks.typeName);
        entry->LeakTotalSize = blocks.totalSize;
        entry->LeakCount = blocks.count;
        list.append(std::move(entry));
    }
}

}  // namespace faultra
