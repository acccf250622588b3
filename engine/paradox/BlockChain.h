#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    uint64_t records = 0;           // of the blocks whose count could be read
    std::vector<uint16_t> uncounted;  // blocks whose record count is out of range
    bool cut = false;       // the file ends before a block's last record
    bool complete = false;  // the walk reached the end of the chain
};

// Walks the block chain of a file in .DB format, bounded by the number of
// blocks the header and the file allow, and checks the chain against the
// header's counters. `severity` is the level of a broken chain: a table's
// chain holds its data, an index's chain only derived data.
ChainSummary WalkChain(FileReader& file, const TableHeader& header, Findings& findings, const std::string& check,
                       int severity, const std::function<void(const BlockVisit&)>& visit);

// Checks the free-block list and looks for blocks that belong to neither list.
void CheckFreeBlocks(FileReader& file, const TableHeader& header, const ChainSummary& chain, Findings& findings,
                     const std::string& check);

// Blocks that lie, at least partly, inside the file.
uint32_t BlocksInFile(const FileReader& file, const TableHeader& header);

}  // namespace engine::paradox
