#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::paradox {

// What the .PX needs to know about one data block of a keyed table.
struct BlockKey {
    uint16_t block;
    uint16_t records;
    std::vector<uint8_t> firstKey;
};

struct PrimaryIndexLayout {
    std::vector<uint8_t> keyDescriptors;  // (type, size) per key field
    unsigned keyLength = 0;
    uint8_t fileVersion = 0x0C;
    uint8_t blockSizeCode = 2;
    uint8_t sortOrder = 0;
    uint8_t link = 0;  // the table's expected index link byte
    uint8_t fileType = 1;  // .PX; the .Ynn/.YGn of a secondary index use 4/7
    // The header of the index being replaced, when usable: its bytes are kept
    // but for the counters, the tree's root and depth, the sort order and the
    // link; its block size stays. Empty: a header is made from the above.
    std::vector<uint8_t> header;
};

// Writes the .PX of a table whose data blocks are `blocks`, in chain order:
// the root at block 1, first in the chain, then each level down to the one
// that points at the data blocks. The same writes the .Y of a secondary
// index, whose "data blocks" are those of its .X.
bool WritePrimaryIndex(const std::string& path, const PrimaryIndexLayout& layout, const std::vector<BlockKey>& blocks);

}  // namespace engine::paradox
