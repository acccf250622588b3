#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/paradox/BlockChain.h"
#include "engine/paradox/Finding.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// The index byte that says an index was written for its parent's current
// change count.
uint8_t ExpectedIndexLink(const TableHeader& parent);

// The .PX of a keyed table: its tree is read first, then compared, block by
// block, with the data chain as the data walk meets it. Memory: one entry per
// data block.
class PrimaryIndexCheck {
public:
    // Reads the tree; false (with findings) when it is unusable.
    bool load(const std::string& path, const TableHeader& table, Findings& findings);
    void onDataBlock(const BlockVisit& visit, Findings& findings);
    void finish(const ChainSummary& chain, Findings& findings);

private:
    struct Entry {
        uint16_t block;
        uint32_t count;
    };
    uint64_t readNode(FileReader& file, const TableHeader& index, uint32_t block, int level,
                      std::vector<bool>& seen, Findings& findings, bool& ok);
    const uint8_t* keyOf(size_t entry) const { return &keys_[entry * keyLength_]; }

    std::vector<Entry> entries_;
    std::vector<uint8_t> keys_;  // the entries' first keys, one after another
    unsigned keyLength_ = 0;
    bool reported_ = false;
};

// A secondary index pair (.Xnn/.XGn with its .Ynn/.YGn): readable, complete and
// written for the table as it is now.
void CheckSecondaryIndex(const std::string& xPath, const std::string& yPath, const TableHeader& table,
                         Findings& findings);

}  // namespace engine::paradox
