/*
 * Writes a new Paradox table in one pass. create sizes the records, opens the file and writes a
 * provisional header. append packs records into an in-memory block and flushes each full block
 * with its 6-byte chain header. finish flushes the last partial block, rewrites the header with
 * the final counts and, for keyed tables, writes the .PX index from the first key of each block.
 * Calls must come in the order create, append…, finish. failed_ sticks: once a write fails, every
 * later call returns false.
 */
#include "app/engine/paradox/TableWriter.h"

#include <algorithm>
#include <cstring>

#include "app/engine/paradox/Bytes.h"
#include "app/engine/paradox/FieldType.h"

namespace paradox {

namespace {
// The header fills the first 2 KiB, and block 1 follows it.
constexpr uint16_t kHeaderSize = 0x800;
}

TableWriter::~TableWriter() {
    if (file_) std::fclose(file_);
}

bool TableWriter::create(const std::string& path, const NewTable& table) {
    table_ = table;
    path_ = path;
    recordSize_ = 0;
    keyLength_ = 0;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const unsigned width = FieldWidth(table.columns[i].type, table.columns[i].sizeByte);
        recordSize_ += width;
        if (i < table.keyFields) keyLength_ += width;
    }
    if (table.keyFields > table.columns.size()) return false;
    const unsigned blockSize = table.blockSizeCode * 1024u;
    // The block size code counts KiB: code 4 gives 4096. A record plus the 6-byte block header
    // must fit in one block.
    if (table.columns.empty() || table.columns.size() > 255 || recordSize_ == 0 || recordSize_ + 6 > blockSize ||
        recordSize_ > 0xFFFF)
        return false;
    // For example, a 4096-byte block with 100-byte records holds (4096 − 6) / 100 = 40 records.
    perBlock_ = (blockSize - 6) / recordSize_;
    block_.assign(blockSize, 0);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    const std::vector<uint8_t> header = buildHeader();
    // buildHeader returns empty when the column names do not fit, and creation then fails.
    failed_ = header.empty() || std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return !failed_;
}

bool TableWriter::append(const uint8_t* record) {
    if (!file_ || failed_) return false;
    // A full block is written only when the next record arrives. The final block therefore always
    // goes through finish with last set, so its next-block number is 0.
    if (inBlock_ == perBlock_ && !flushBlock(false)) return false;
    if (inBlock_ == 0 && table_.keyFields)
        blockKeys_.push_back({uint16_t(blocks_ + 1), 0, std::vector<uint8_t>(record, record + keyLength_)});
    std::memcpy(&block_[6 + size_t(inBlock_) * recordSize_], record, recordSize_);
    ++inBlock_;
    ++records_;
    return true;
}

bool TableWriter::flushBlock(bool last) {
    ++blocks_;
    if (table_.keyFields) blockKeys_.back().records = uint16_t(inBlock_);
    // The next number is 0 for the last block. The previous number is 0 for block 1.
    WriteLE16(&block_[0], last ? 0 : uint16_t(blocks_ + 1));
    WriteLE16(&block_[2], uint16_t(blocks_ - 1));
    // Offset of the last record from the start of the data. With 3 records of 40 bytes, it is 80.
    WriteLE16(&block_[4], uint16_t(int16_t((int(inBlock_) - 1) * int(recordSize_))));
    // The header holds block counts as 16 bits, so block 65536 fails the table.
    failed_ = failed_ || blocks_ > 0xFFFF || std::fwrite(block_.data(), 1, block_.size(), file_) != block_.size();
    // Zero-filling means unused slots of a partial last block are written as zeros.
    std::fill(block_.begin(), block_.end(), 0);
    inBlock_ = 0;
    return !failed_;
}

bool TableWriter::finish() {
    if (!file_) return false;
    if (inBlock_ > 0) flushBlock(true);
    const std::vector<uint8_t> header = buildHeader();
    failed_ = failed_ || std::fseek(file_, 0, SEEK_SET) != 0 ||
              std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    // The file is closed even after a failure. A failed close also fails the table.
    failed_ = (std::fclose(file_) != 0) || failed_;
    file_ = nullptr;
    if (table_.keyFields && !failed_) {
        PrimaryIndexLayout layout;
        for (uint16_t i = 0; i < table_.keyFields; ++i) {
            layout.keyDescriptors.push_back(table_.columns[i].type);
            layout.keyDescriptors.push_back(table_.columns[i].sizeByte);
        }
        layout.keyLength = keyLength_;
        layout.fileVersion = table_.fileVersion;
        layout.blockSizeCode = table_.blockSizeCode;
        // The index goes next to the table with a .PX extension. With no dot in the path, the
        // whole path gets ".PX".
        const size_t dot = path_.find_last_of('.');
        failed_ = !WritePrimaryIndex(path_.substr(0, dot) + ".PX", layout, blockKeys_);
    }
    return !failed_;
}

std::vector<uint8_t> TableWriter::buildHeader() const {
    std::vector<uint8_t> h(kHeaderSize, 0);
    const uint16_t numFields = uint16_t(table_.columns.size());
    // Versions 0x05 and above have the extended area. There the field descriptors start at 0x78
    // instead of 0x58.
    const bool extended = table_.fileVersion >= 0x05;
    WriteLE16(&h[0x00], uint16_t(recordSize_));
    WriteLE16(&h[0x02], kHeaderSize);
    h[0x04] = table_.keyFields ? 0 : 2;  // keyed or unkeyed table
    h[0x05] = table_.blockSizeCode;
    WriteLE32(&h[0x06], records_);
    WriteLE16(&h[0x0A], uint16_t(blocks_));
    WriteLE16(&h[0x0C], uint16_t(blocks_));
    WriteLE16(&h[0x0E], blocks_ ? 1 : 0);
    WriteLE16(&h[0x10], uint16_t(blocks_));
    WriteLE16(&h[0x21], numFields);
    WriteLE16(&h[0x23], table_.keyFields);
    if (extended) WriteLE32(&h[0x25], 0xFF00FF00u);  // encryption moved to 0x5C
    h[0x39] = table_.fileVersion;
    WriteLE16(&h[0x3A], uint16_t(blocks_));
    size_t at = 0x58;
    if (extended) {
        WriteLE16(&h[0x58], uint16_t(0x0100 | table_.fileVersion));
        WriteLE16(&h[0x5A], uint16_t(0x0100 | table_.fileVersion));
        WriteLE16(&h[0x64], uint16_t(numFields + 1));
        WriteLE16(&h[0x6A], table_.codePage);
        at = 0x78;
    }
    for (const auto& column : table_.columns) {
        h[at++] = column.type;
        h[at++] = column.sizeByte;
    }
    at += 4 + 4u * numFields;  // pointers, meaningful only in memory
    at += table_.fileVersion >= 0x0C ? 261 : 79;  // table name, left blank
    for (const auto& column : table_.columns) {
        // Names are cut to 25 bytes. The zero byte that follows each one is already in the
        // zero-filled buffer.
        const size_t n = std::min<size_t>(column.name.size(), 25);
        if (at + n + 1 > h.size()) return {};  // names do not fit: refuse the table
        std::memcpy(&h[at], column.name.data(), n);
        at += n + 1;
    }
    // The field numbers and the sort order name are written only if they fit. Otherwise they are
    // left out and the header is still returned.
    if (extended && at + 2u * numFields + table_.sortOrderName.size() + 1 <= h.size()) {
        for (uint16_t i = 0; i < numFields; ++i, at += 2) WriteLE16(&h[at], uint16_t(i + 1));
        std::memcpy(&h[at], table_.sortOrderName.data(), table_.sortOrderName.size());
    }
    return h;
}

}  // namespace paradox
