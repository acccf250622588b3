#pragma once
#include <cstdint>
#include <functional>

#include "engine/paradox/FileReader.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

struct SalvageSummary {
    uint64_t fromChain = 0;
    uint64_t fromOrphans = 0;  // records of blocks the chain lost
    uint32_t blocksRead = 0;
    bool chainComplete = false;
};

// Hands every readable record of a table to `take`, in a fixed order: the
// block chain first, then, when the chain is broken or holds fewer records
// than the header counts, the blocks that neither the chain nor the free list
// reach, by number. A block whose record count is damaged gives its slots up
// to the first empty one. Memory: one block and one flag per block.
SalvageSummary SalvageRecords(FileReader& file, const TableHeader& header,
                              const std::function<void(const uint8_t* record)>& take);

}  // namespace engine::paradox
