#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/engine/paradox/PrimaryIndexWriter.h"

namespace paradox {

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

// Writes a table (.DB, and its .PX when keyed) record by record: blocks filled
// and chained 1..n, counters set at the end. Memory is one block plus one
// index entry per block, whatever the number of records.
class TableWriter {
public:
    TableWriter() = default;
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    bool create(const std::string& path, const NewTable& table);
    unsigned recordSize() const { return recordSize_; }
    bool append(const uint8_t* record);
    // Completes the header; false when any write failed.
    bool finish();

private:
    bool flushBlock(bool last);
    std::vector<uint8_t> buildHeader() const;

    std::string path_;
    std::vector<BlockKey> blockKeys_;
    unsigned keyLength_ = 0;
    std::FILE* file_ = nullptr;
    NewTable table_;
    unsigned recordSize_ = 0;
    unsigned perBlock_ = 0;
    std::vector<uint8_t> block_;
    unsigned inBlock_ = 0;
    uint32_t blocks_ = 0;
    uint32_t records_ = 0;
    bool failed_ = false;
};

}  // namespace paradox
