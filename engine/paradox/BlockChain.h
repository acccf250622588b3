#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/paradox/BlockReader.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/Finding.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// One block of a chain as the walk meets it: its number and its records.
struct BlockVisit {
    uint32_t number;
    uint32_t position;  // 0-based place in the chain
    uint32_t records;
    const uint8_t* data;  // records * recordSize bytes
};

struct ChainSummary {
    std::vector<uint16_t> blocks;  // in chain order
    uint64_t records = 0;          // of the blocks whose count could be read
    std::vector<uint16_t> uncounted;  // blocks whose record count is out of range
    bool cut = false;                 // the file ends before a block's last record
    bool complete = false;  // the walk reached the end of the chain
};

// One block of a chain as the walker reaches it.
struct ChainStep {
    uint32_t number;
    uint32_t position;                // 0-based place in the chain
    const uint8_t* block;             // its plain bytes, valid until the next step
    size_t bytes;                     // how many of them the file holds
    std::optional<uint32_t> records;  // empty: its record count is out of range
};

// Walks the block chain of a file in .DB format one block at a time, bounded
// by the number of blocks the header and the file allow, and at its end
// checks the chain against the header's counters. `severity` is the level of
// a broken chain: a table's chain holds its data, an index's chain only
// derived data.
class ChainWalker {
public:
    ChainWalker(FileReader& file, const TableHeader& header, Findings& findings, std::string check, int severity);
    // The next block; empty at the end of the chain or where it breaks.
    std::optional<ChainStep> next();
    // What the walk met so far; complete once it reached the chain's end.
    const ChainSummary& summary() const { return summary_; }

private:
    std::nullopt_t end(bool complete);

    const TableHeader& header_;
    Findings& findings_;
    std::string check_;
    int severity_;
    uint32_t limit_;
    std::vector<bool> seen_;
    BlockReader blocks_;
    ChainSummary summary_;
    uint32_t number_;
    uint32_t previous_ = 0;
    bool ended_ = false;
};

// The whole walk, visiting each block that holds records.
ChainSummary WalkChain(FileReader& file, const TableHeader& header, Findings& findings, const std::string& check,
                       int severity, const std::function<void(const BlockVisit&)>& visit);

// Checks the free-block list and looks for blocks that belong to neither list.
void CheckFreeBlocks(FileReader& file, const TableHeader& header, const ChainSummary& chain, Findings& findings,
                     const std::string& check);

// Blocks that lie, at least partly, inside the file.
uint32_t BlocksInFile(const FileReader& file, const TableHeader& header);

}  // namespace engine::paradox
