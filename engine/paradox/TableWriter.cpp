/*
 * Writes a table or index file front to back. create builds a new header from a column list and
 * createLike takes a given one; both go through start, which sizes the blocks and writes the
 * header. append fills the current block; flushBlock writes it with its link and count words,
 * enciphered when the header has a key. finish flushes the last block, rewrites the header with
 * the final counters and, after create with key fields, writes the .PX from each block's first
 * key; abandon closes without that.
 */
#include "engine/paradox/TableWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/HeaderLayout.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

namespace {
constexpr uint16_t kNewHeaderSize = 0x800;
}

bool TableWriter::create(const std::string& path, const NewTable& table) {
    recordSize_ = 0;
    index_ = PrimaryIndexLayout{};
    // The first keyFields columns are the key: index_ gathers their total width and their type and
    // size bytes.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const unsigned width = FieldWidth(table.columns[i].type, table.columns[i].sizeByte);
        recordSize_ += width;
        if (i >= table.keyFields) continue;
        index_.keyLength += width;
        index_.keyDescriptors.push_back(table.columns[i].type);
        index_.keyDescriptors.push_back(table.columns[i].sizeByte);
    }
    if (table.columns.empty() || table.columns.size() > 255 || recordSize_ == 0 || recordSize_ > 0xFFFF ||
        table.keyFields > table.columns.size())
        return false;
    index_.fileVersion = table.fileVersion;
    index_.blockSizeCode = table.blockSizeCode;
    path_ = path;
    header_ = buildHeader(table);
    return !header_.empty() && start(path, table.blockSizeCode * 1024u);
}

// index_ is cleared, so finish writes no .PX for a copied header.
bool TableWriter::createLike(const std::string& path, std::vector<uint8_t> header) {
    if (header.size() < headerpos::kFixedPartEnd) return false;
    header_ = std::move(header);
    index_ = PrimaryIndexLayout{};
    recordSize_ = ReadLE16(&header_[headerpos::kRecordSize]);
    return recordSize_ != 0 && start(path, header_[headerpos::kBlockSizeCode] * 1024u);
}

bool TableWriter::start(const std::string& path, unsigned blockSize) {
    if (recordSize_ + 6 > blockSize) return false;
    // Code 2 with 100-byte records: (2048 − 6) / 100 gives 20 records per block.
    perBlock_ = (blockSize - 6) / recordSize_;
    block_.assign(blockSize, 0);
    cipher_ = BlockCipher(CipherKeyOf(header_.data(), header_.size()));
    inBlock_ = 0;
    blocks_ = 0;
    records_ = 0;
    blockKeys_.clear();
    // The header goes out with the counters for nothing written; finish rewrites it with the real
    // ones.
    setCounters();
    open_ = file_.create(path) && file_.write(header_.data(), header_.size());
    return open_;
}

bool TableWriter::append(const uint8_t* record) {
    if (!open_ || file_.failed()) return false;
    // A full block is flushed only when another record arrives, so finish writes the last one with
    // a next link of 0.
    if (inBlock_ == perBlock_ && !flushBlock(false)) return false;
    std::memcpy(&block_[6 + size_t(inBlock_) * recordSize_], record, recordSize_);
    ++inBlock_;
    ++records_;
    return true;
}

bool TableWriter::flushBlock(bool last) {
    if (blocks_ == 0xFFFF) {
        file_.close();
        return false;
    }
    ++blocks_;
    // Blocks are numbered from 1: the next link is 0 on the last block, the previous link 0 on the
    // first, and the third word is (count − 1) × record size: 1900 for 20 records of 100 bytes, 0
    // for one record.
    WriteLE16(&block_[0], last ? 0 : uint16_t(blocks_ + 1));
    WriteLE16(&block_[2], uint16_t(blocks_ - 1));
    WriteLE16(&block_[4], uint16_t(int16_t((int(inBlock_) - 1) * int(recordSize_))));
    bool written;
    if (cipher_.active()) {
        // Enciphering a copy keeps block_ plain for the block keys and the sink.
        enciphered_ = block_;
        cipher_.encipher(enciphered_.data(), enciphered_.size(), blocks_);
        written = file_.write(enciphered_.data(), enciphered_.size());
    } else {
        written = file_.write(block_.data(), block_.size());
    }
    if (written && index_.keyLength)
        blockKeys_.push_back({uint16_t(blocks_), uint16_t(inBlock_),
                              std::vector<uint8_t>(&block_[6], &block_[6] + index_.keyLength)});
    if (written && blockSink_) blockSink_(blocks_, &block_[6], inBlock_);
    std::fill(block_.begin(), block_.end(), 0);
    inBlock_ = 0;
    return written;
}

bool TableWriter::finish() {
    if (!open_) return false;
    open_ = false;
    // With no records no block is written, and the header counts zero.
    if (inBlock_ > 0) flushBlock(true);
    setCounters();
    file_.writeAt(0, header_.data(), header_.size());
    if (!file_.close()) return false;
    if (!index_.keyLength) return true;
    // The .PX takes the table's name with its extension replaced.
    const size_t dot = path_.find_last_of('.');
    return WritePrimaryIndex(path_.substr(0, dot) + ".PX", index_, blockKeys_);
}

void TableWriter::abandon() {
    open_ = false;
    file_.close();
}

void TableWriter::setCounters() { WriteCleanCounters(header_, records_, blocks_); }

std::vector<uint8_t> TableWriter::buildHeader(const NewTable& table) const {
    using namespace headerpos;
    std::vector<uint8_t> h(kNewHeaderSize, 0);
    const uint16_t numFields = uint16_t(table.columns.size());
    const bool extended = table.fileVersion >= 0x05;
    WriteLE16(&h[kRecordSize], uint16_t(recordSize_));
    WriteLE16(&h[kHeaderSize], kNewHeaderSize);
    h[kFileType] = table.keyFields ? kKeyedTable : kUnkeyedTable;
    h[kBlockSizeCode] = table.blockSizeCode;
    WriteLE16(&h[kNumFields], numFields);
    WriteLE16(&h[kKeyFields], table.keyFields);
    if (extended) WriteLE32(&h[kEncryption1], kEncryptionMoved);
    h[kFileVersion] = table.fileVersion;
    size_t at = kFixedPartEnd;
    if (extended) {
        WriteLE16(&h[kVersionWord1], uint16_t(0x0100 | table.fileVersion));
        WriteLE16(&h[kVersionWord2], uint16_t(0x0100 | table.fileVersion));
        WriteLE16(&h[kHighestFieldId], uint16_t(numFields + 1));
        WriteLE16(&h[kCodePage], table.codePage);
        at = kExtendedPartEnd;
    }
    for (const auto& column : table.columns) {
        h[at++] = column.type;
        h[at++] = column.sizeByte;
    }
    at += 4 + 4u * numFields;  // pointers, meaningful only in memory
    at += table.fileVersion >= 0x0C ? 261 : 79;  // table name, left blank
    for (const auto& column : table.columns) {
        const size_t n = std::min<size_t>(column.name.size(), 25);
        // Names are cut to 25 bytes and each ends with a zero byte.
        if (at + n + 1 > h.size()) return {};  // names do not fit: refuse the table
        std::memcpy(&h[at], column.name.data(), n);
        at += n + 1;
    }
    // The field numbers 1..n and the sort-order name are written only when they fit; otherwise
    // that area stays zero.
    if (extended && at + 2u * numFields + table.sortOrderName.size() + 1 <= h.size()) {
        for (uint16_t i = 0; i < numFields; ++i, at += 2) WriteLE16(&h[at], uint16_t(i + 1));
        std::memcpy(&h[at], table.sortOrderName.data(), table.sortOrderName.size());
    }
    return h;
}

}  // namespace engine::paradox
