#pragma once
#include <cstdint>
#include <functional>

#include "engine/paradox/FileReader.h"
#include "engine/paradox/Finding.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

struct SalvageSummary {
    uint64_t fromChain = 0;
    uint64_t fromOrphans = 0;  // records of blocks the chain lost
    bool chainComplete = false;
};

// Hands every record that survives in a table to `take`, a block's records at
// a time (`count` of them, a record size apart), in a fixed order: the block
// chain first, then, when the chain is broken or holds fewer records than the
// header counts, the blocks that neither the chain nor the free list reach,
// by number. Nothing is invented: a block whose record count is damaged holds
// what the header's count leaves after the chain's other blocks, and only
// where those disagree (another damaged count, a broken chain, a count the
// block cannot hold) its slots up to the first empty one; a block of zeros
// that the chain reaches without being linked back, and an orphan of zeros,
// hold nothing. Each of these decisions is a row of `log`. The chain is read
// once; memory: one block and one flag per block.
SalvageSummary SalvageRecords(FileReader& file, const TableHeader& header, Findings& log,
                              const std::function<void(const uint8_t* records, uint32_t count)>& take);

}  // namespace engine::paradox
