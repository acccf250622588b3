/*
 * Rebuilds a secondary index of a keyed table from the records handed over block by block. For
 * checks the existing .X header against the table and maps each entry field to its table field;
 * addBlock packs one entry per record into a flat buffer; write sorts those entries by the .X key
 * order, writes them under a copy of the old .X header and builds the .Y from each .X block's
 * first key. Entries added after write are not in what it wrote.
 */
#include "engine/paradox/SecondaryIndexWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FamilyRewrite.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/HeaderLayout.h"
#include "engine/paradox/IndexCheck.h"
#include "engine/paradox/KeyOrder.h"
#include "engine/paradox/PrimaryIndexWriter.h"
#include "engine/paradox/TableWriter.h"

namespace engine::paradox {

namespace {

// Opens the file only to read its header, discarding findings; an empty path, a failed open, a
// rejected header or an empty raw copy all give no header. On success `raw` holds the header bytes
// for write to reuse.
std::optional<TableHeader> ReadIndexHeader(const std::string& path, std::vector<uint8_t>& raw) {
    FileReader file;
    if (path.empty() || file.open(path) != OpenResult::Ok) return std::nullopt;
    Findings ignored;
    auto header = ReadHeader(file, ignored, "");
    if (header) raw = ReadRawHeader(file, *header);
    if (raw.empty()) return std::nullopt;
    return header;
}

}  // namespace

std::unique_ptr<SecondaryIndexWriter> SecondaryIndexWriter::For(const Family::Secondary& files,
                                                                const TableHeader& table) {
    std::vector<uint8_t> rawX, rawY;
    const auto x = ReadIndexHeader(files.x, rawX);
    if (!x || (x->fileType != kSecondaryXInc && x->fileType != kGroupXInc) || table.fileType != kKeyedTable) return {};
    // With a table keyed on 2 fields and an .X of 5 key fields, the first 3 are indexed and the
    // last 2 repeat the primary key; the one field after them must be a short, the block number.
    const size_t indexed = x->keyFields > table.keyFields ? x->keyFields - table.keyFields : 0;
    if (indexed == 0 || x->fields.size() != size_t(x->keyFields) + 1 || x->fields.back().type != kShort) return {};
    // Each entry field but the last is a table field of the same name and
    // shape; the primary key follows the indexed fields.
    std::vector<Source> sources;
    for (size_t i = 0; i < x->keyFields; ++i) {
        const Field& f = x->fields[i];
        const auto match = std::find_if(table.fields.begin(), table.fields.end(), [&](const Field& t) {
            return SameName(t.name, f.name) && t.type == f.type && t.width == f.width;
        });
        if (match == table.fields.end()) return {};
        // The key part follows the table's field order: in that example, .X field 3 must be table
        // field 0 and .X field 4 table field 1.
        if (i >= indexed && size_t(match - table.fields.begin()) != i - indexed) return {};
        sources.push_back({match->offset, match->width});
    }
    // A missing or unreadable .Y is not a failure: rawY is cleared and write derives the .Y layout
    // and link from the .X header.
    if (!ReadIndexHeader(files.y, rawY)) rawY.clear();
    return std::unique_ptr<SecondaryIndexWriter>(
        new SecondaryIndexWriter(files, *x, std::move(rawX), std::move(rawY), std::move(sources), table));
}

SecondaryIndexWriter::SecondaryIndexWriter(const Family::Secondary& files, TableHeader x, std::vector<uint8_t> rawX,
                                           std::vector<uint8_t> rawY, std::vector<Source> sources,
                                           const TableHeader& table)
    : files_(files),
      x_(std::move(x)),
      rawX_(std::move(rawX)),
      rawY_(std::move(rawY)),
      sources_(std::move(sources)),
      tableRecordSize_(table.recordSize),
      tableLink_(ExpectedIndexLink(table)) {}

// Each entry is the source bytes in .X field order, then the data block number in two bytes; write
// reads entry i at i times the .X record size.
void SecondaryIndexWriter::addBlock(uint32_t block, const uint8_t* records, unsigned count) {
    for (unsigned r = 0; r < count; ++r) {
        const uint8_t* record = records + size_t(r) * tableRecordSize_;
        for (const Source& s : sources_) entries_.insert(entries_.end(), record + s.offset, record + s.offset + s.width);
        uint8_t blockNumber[2];
        WriteRecordInt(blockNumber, 2, block);
        entries_.insert(entries_.end(), blockNumber, blockNumber + 2);
    }
}

std::string SecondaryIndexWriter::yPath() const {
    if (!files_.y.empty()) return files_.y;
    std::string path = files_.x;  // .Xnn → .Ynn, .XGn → .YGn, in the same case
    const size_t dot = path.find_last_of('.');
    path[dot + 1] = path[dot + 1] == 'x' ? 'y' : 'Y';
    return path;
}

bool SecondaryIndexWriter::write(FamilySwap& swap) {
    const unsigned size = x_.recordSize;
    const KeyOrder order(x_);
    std::vector<uint32_t> sorted(entries_.size() / size);
    for (uint32_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    // Indices are sorted instead of the entries, so no entry bytes move.
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
        return order.sortCompare(&entries_[size_t(a) * size], &entries_[size_t(b) * size]) < 0;
    });

    std::vector<uint8_t> xHeader = rawX_;
    // The new .X carries the table's current link byte.
    xHeader[headerpos::kSecondaryLink] = tableLink_;
    TableWriter xWriter;
    const uint8_t yType = x_.fileType == kGroupXInc ? kGroupY : kSecondaryY;
    PrimaryIndexLayout y = IndexLayoutOf(x_, yType, rawY_);
    // The .Y keeps its link byte: the .X header it follows keeps its counter.
    y.link = rawY_.empty() ? ExpectedIndexLink(x_) : rawY_[headerpos::kIndexLink];
    std::vector<BlockKey> xBlocks;
    // For each .X block written: its number, entry count and first keyLength bytes of its first
    // entry, from which WritePrimaryIndex builds the .Y.
    xWriter.onBlock([&](uint32_t block, const uint8_t* first, unsigned count) {
        xBlocks.push_back({uint16_t(block), uint16_t(count), std::vector<uint8_t>(first, first + y.keyLength)});
    });
    if (!xWriter.createLike(swap.stage(files_.x), xHeader)) return false;
    for (uint32_t i : sorted)
        if (!xWriter.append(&entries_[size_t(i) * size])) return false;
    // The .Y waits for finish, which flushes the last .X block and so completes xBlocks.
    return xWriter.finish() && WritePrimaryIndex(swap.stage(yPath()), y, xBlocks);
}

}  // namespace engine::paradox
