#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/paradox/BlockCipher.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/PrimaryIndexWriter.h"

namespace engine::paradox {

// Description of a table to create.
struct NewTable {
    struct Column {
        uint8_t type;
        uint8_t sizeByte;
        std::string name;
    };
    std::vector<Column> columns;
    uint16_t keyFields = 0;  // leading key fields; records must come in key order
    uint8_t fileVersion = 0x0C;  // level 7
    uint8_t blockSizeCode = 4;   // 4 KiB
    uint16_t codePage = 1252;
    std::string sortOrderName = "ascii";
};

// Writes a file in .DB format record by record: blocks filled and chained
// 1..n, counters set at the end. A new keyed table gets its .PX too. Memory
// is one block plus one index entry per block, whatever the number of records.
class TableWriter {
public:
    // Told of each block once it is written: its number, its first record and
    // how many records it holds.
    using BlockSink = std::function<void(uint32_t block, const uint8_t* first, unsigned records)>;

    // A new table (with its .PX beside it when keyed).
    bool create(const std::string& path, const NewTable& table);
    // A file in the image of an existing one: its header is kept byte for byte
    // except the counters, the flags and the free list, which describe the new
    // blocks. Record and block size are the header's own, and so is the key
    // that enciphers the blocks of an encrypted file.
    bool createLike(const std::string& path, std::vector<uint8_t> header);
    void onBlock(BlockSink sink) { blockSink_ = std::move(sink); }
    unsigned recordSize() const { return recordSize_; }
    unsigned recordsPerBlock() const { return perBlock_; }
    bool append(const uint8_t* record);
    // Completes the header; false when any write failed.
    bool finish();
    // Closes the file unfinished, so that it can be removed.
    void abandon();

private:
    bool start(const std::string& path, unsigned blockSize);
    bool flushBlock(bool last);
    std::vector<uint8_t> buildHeader(const NewTable& table) const;
    void setCounters();

    FileWriter file_;
    std::vector<uint8_t> header_;
    BlockSink blockSink_;
    std::string path_;
    PrimaryIndexLayout index_;  // a new keyed table's
    std::vector<BlockKey> blockKeys_;
    unsigned recordSize_ = 0;
    unsigned perBlock_ = 0;
    std::vector<uint8_t> block_;
    BlockCipher cipher_{0};
    std::vector<uint8_t> enciphered_;
    unsigned inBlock_ = 0;
    uint32_t blocks_ = 0;
    uint32_t records_ = 0;
    bool open_ = false;
};

}  // namespace engine::paradox
