/*
 * Parses a TD32 block by following a chain of subsection directories that starts at the offset
 * stored at byte 4. Each kept subsection type is handed to a reader, which fills the name table,
 * the module list, the source files with their line records, and the symbol list. Every reader
 * checks its counts against the bytes present before its loop, so the reads inside the loop go
 * unchecked. A byte budget is charged for each directory and kept subsection, and any failure
 * empties the results.
 */
#include "TD32InfoParser.h"

namespace faultra {

namespace {

constexpr uint16_t kModuleSubsection = 0x120;
constexpr uint16_t kSymbolsSubsection = 0x125;
constexpr uint16_t kSourceModuleSubsection = 0x127;
constexpr uint16_t kNamesSubsection = 0x130;
constexpr uint16_t kDirectoryEntrySize = 12;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kModuleSegmentsAt = 28;
constexpr size_t kSegmentDescriptorSize = 12;

// Well-formed data describes each byte once. Counting what the structures
// claim against what there is stops data whose offsets all point at the same
// bytes from multiplying into an unbounded amount of work and memory.
bool Spend(size_t& budget, uint64_t bytes) {
    // The cast is exact because bytes does not exceed budget, which is itself a size_t.
    if (bytes > budget) return false;
    budget -= static_cast<size_t>(bytes);
    return true;
}

// Fields of one symbol record; a field outside the record marks it bad.
class RecordFields {
public:
    explicit RecordFields(ByteView record) : record_(record) {}
    bool Ok() const { return ok_; }
    uint32_t U32(uint64_t at) {
        uint32_t value = 0;
        // The first failed read sets ok_ false for good, and later reads return 0. ReadSymbol can
        // therefore read every field and check once.
        ok_ = ok_ && record_.U32(at, value);
        return value;
    }
    uint16_t U16(uint64_t at) {
        uint16_t value = 0;
        ok_ = ok_ && record_.U16(at, value);
        return value;
    }

private:
    ByteView record_;
    bool ok_ = true;
};

// Field offsets count from the start of the record, its 16-bit length word included, so offset 4
// is the first byte after the type.
template <typename Data>
std::unique_ptr<TQXSymbolInfo> DataSymbol(uint16_t type, RecordFields& fields) {
    auto symbol = std::make_unique<Data>(type);
    symbol->offset = fields.U32(4);
    symbol->typeIndex = fields.U32(12);
    symbol->nameIndex = fields.U32(16);
    return symbol;
}

template <typename Proc>
std::unique_ptr<TQXSymbolInfo> ProcSymbol(uint16_t type, RecordFields& fields) {
    auto symbol = std::make_unique<Proc>(type);
    symbol->size = fields.U32(16);
    symbol->offset = fields.U32(28);
    symbol->nameIndex = fields.U32(40);
    return symbol;
}

// The kept symbol of a record, or null for a type that is skipped.
std::unique_ptr<TQXSymbolInfo> ReadSymbol(uint16_t type, RecordFields& fields) {
    switch (type) {
    case 0x0003: {
        auto symbol = std::make_unique<TQXConstantSymbolInfo>(type);
        symbol->typeIndex = fields.U32(4);
        symbol->nameIndex = fields.U32(8);
        // A 16-bit value is widened into the 32-bit field.
        symbol->value = fields.U16(16);
        return symbol;
    }
    case 0x0004: {
        auto symbol = std::make_unique<TQXUdtSymbolInfo>(type);
        symbol->typeIndex = fields.U32(4);
        symbol->properties = fields.U16(8);
        symbol->nameIndex = fields.U32(10);
        return symbol;
    }
    case 0x0009: {
        auto symbol = std::make_unique<TQXObjNameSymbolInfo>(type);
        symbol->signature = fields.U32(4);
        symbol->nameIndex = fields.U32(8);
        return symbol;
    }
    case 0x0201: return DataSymbol<TQXLDataSymbolInfo>(type, fields);
    case 0x0202: return DataSymbol<TQXGDataSymbolInfo>(type, fields);
    case 0x0203: return DataSymbol<TQXPublicSymbolInfo>(type, fields);
    case 0x0204: return ProcSymbol<TQXLocalProcSymbolInfo>(type, fields);
    case 0x0205: return ProcSymbol<TQXGlobalProcSymbolInfo>(type, fields);
    case 0x0208: {
        auto symbol = std::make_unique<TQXWithSymbolInfo>(type);
        symbol->size = fields.U32(12);
        symbol->offset = fields.U32(16);
        symbol->nameIndex = fields.U32(24);
        return symbol;
    }
    case 0x0209: {
        auto symbol = std::make_unique<TQXLabelSymbolInfo>(type);
        symbol->offset = fields.U32(4);
        symbol->nameIndex = fields.U32(12);
        return symbol;
    }
    case 0x020B: {
        auto symbol = std::make_unique<TQXVftPathSymbolInfo>(type);
        symbol->offset = fields.U32(4);
        symbol->rootIndex = fields.U32(12);
        symbol->pathIndex = fields.U32(16);
        return symbol;
    }
    // Unknown types read no field, so their records stay Ok and are simply not kept.
    default: return nullptr;
    }
}

}  // namespace

TQXTD32InfoParser::TQXTD32InfoParser(ByteView data) : data_(data) {}

void TQXTD32InfoParser::Analyse() {
    valid_ = WalkDirectories();
    if (valid_) return;
    // Index 0 stays as the empty name, so Name still returns a valid reference after a failed
    // parse.
    names_.resize(1);
    modules_.clear();
    sourceModules_.clear();
    symbols_.clear();
}

const std::string& TQXTD32InfoParser::Name(uint32_t index) const {
    // Names are numbered from 1, in the order the names subsections list them. Any other index
    // falls back to the empty entry 0.
    return index < names_.size() ? names_[index] : names_[0];
}

bool TQXTD32InfoParser::WalkDirectories() {
    uint32_t first = 0;
    if (!data_.U32(4, first)) return false;
    uint64_t directory = first;
    // A 1000-byte block whose directory lists 10 entries of skipped types and links back to itself
    // spends 136 bytes a pass. It fails on the eighth pass, because 8 * 136 exceeds 1000.
    size_t budget = data_.size;
    for (;;) {
        uint16_t entrySize = 0;
        uint32_t count = 0, next = 0;
        // A directory header holds the entry size at 2, the entry count at 4 and the next
        // directory's offset at 8. The 12-byte entries follow the 16-byte header.
        if (!data_.U16(directory + 2, entrySize) || !data_.U32(directory + 4, count) ||
            !data_.U32(directory + 8, next) || entrySize != kDirectoryEntrySize)
            return false;
        uint64_t bytes = kDirectoryHeaderSize + uint64_t(count) * kDirectoryEntrySize;
        if (!data_.Has(directory, bytes) || !Spend(budget, bytes)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t entry = directory + kDirectoryHeaderSize + uint64_t(i) * kDirectoryEntrySize;
            uint16_t type = 0;
            uint32_t offset = 0, size = 0;
            data_.U16(entry, type);
            data_.U32(entry + 4, offset);
            data_.U32(entry + 8, size);
            // Other subsection types are skipped and are not charged against the budget.
            if (type != kNamesSubsection && type != kSymbolsSubsection && type != kModuleSubsection &&
                type != kSourceModuleSubsection)
                continue;
            if (!data_.Has(offset, size) || !Spend(budget, size) || !ReadSubsection(type, data_.Sub(offset, size)))
                return false;
        }
        if (next == 0) return true;
        directory = next;
    }
}

bool TQXTD32InfoParser::ReadSubsection(uint16_t type, ByteView subsection) {
    switch (type) {
    case kNamesSubsection: return ReadNames(subsection);
    case kSymbolsSubsection: return ReadSymbols(subsection);
    case kModuleSubsection: return ReadModule(subsection);
    // Only the source-module type can reach here, since WalkDirectories filters out the rest.
    default: return ReadSourceModule(subsection);
    }
}

bool TQXTD32InfoParser::ReadNames(ByteView subsection) {
    uint32_t count = 0;
    if (!subsection.U32(0, count)) return false;
    uint64_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        // Each name is a length byte, that many characters and one more byte. A 5-byte name at
        // offset 4 ends at 10, and the next name starts at 11.
        if (!subsection.U8(at, length) || !subsection.Has(at + 1, uint64_t(length) + 1)) return false;
        names_.emplace_back(reinterpret_cast<const char*>(subsection.data + at + 1), length);
        at += uint64_t(length) + 2;
    }
    return true;
}

bool TQXTD32InfoParser::ReadModule(ByteView subsection) {
    TQXModuleInfo module;
    uint16_t segments = 0;
    // The segment count is at 4, the name index at 8, and 12-byte descriptors start at offset 28.
    // All are checked at once, so the loop reads them unchecked.
    if (!subsection.U16(4, segments) || !subsection.U32(8, module.nameIndex) ||
        !subsection.Has(kModuleSegmentsAt, uint64_t(segments) * kSegmentDescriptorSize))
        return false;
    for (uint16_t i = 0; i < segments; ++i) {
        uint64_t at = kModuleSegmentsAt + uint64_t(i) * kSegmentDescriptorSize;
        TQXSegmentInfo segment;
        subsection.U16(at, segment.segment);
        subsection.U16(at + 2, segment.flags);
        subsection.U32(at + 4, segment.offset);
        subsection.U32(at + 8, segment.size);
        module.segments.push_back(segment);
    }
    modules_.push_back(std::move(module));
    return true;
}

bool TQXTD32InfoParser::ReadSourceModule(ByteView subsection) {
    uint16_t files = 0;
    // A table of 32-bit file-entry offsets follows at offset 4. One budget, the size of the
    // subsection, is shared by all files, so entries that point at the same bytes use it up.
    if (!subsection.U16(0, files) || !subsection.Has(4, uint64_t(files) * 4)) return false;
    size_t budget = subsection.size;
    for (uint16_t i = 0; i < files; ++i) {
        uint32_t entry = 0;
        subsection.U32(4 + uint64_t(i) * 4, entry);
        if (!ReadSourceFile(subsection, entry, budget)) return false;
    }
    return true;
}

bool TQXTD32InfoParser::ReadSourceFile(ByteView subsection, uint32_t entry, size_t& budget) {
    uint16_t segments = 0;
    TQXSourceModuleInfo file;
    if (!subsection.U16(entry, segments) || !subsection.U32(uint64_t(entry) + 2, file.nameIndex)) return false;
    // A file with name index 0 is skipped without being charged and does not fail the subsection.
    if (file.nameIndex == 0) return true;
    uint64_t blockOffsets = uint64_t(entry) + 6;
    uint64_t ranges = blockOffsets + uint64_t(segments) * 4;
    // A file entry is a 6-byte header, then a 4-byte block offset and an 8-byte start/end pair for
    // each segment, which gives 6 + 12 bytes per segment.
    uint64_t entryBytes = 6 + uint64_t(segments) * 12;
    if (!subsection.Has(entry, entryBytes) || !Spend(budget, entryBytes)) return false;
    for (uint16_t s = 0; s < segments; ++s) {
        uint32_t block = 0;
        uint16_t pairs = 0;
        subsection.U32(blockOffsets + uint64_t(s) * 4, block);
        if (!subsection.U16(uint64_t(block) + 2, pairs)) return false;
        // A line block holds its pair count at 2, then the 32-bit offsets, then the 16-bit line
        // numbers. For example, 3 pairs take 4 + 18 = 22 bytes.
        uint64_t blockBytes = 4 + uint64_t(pairs) * 6;
        if (!subsection.Has(block, blockBytes) || !Spend(budget, blockBytes)) return false;
        uint64_t offsets = uint64_t(block) + 4, lines = offsets + uint64_t(pairs) * 4;
        // Lines from all segments go into one list, in block order.
        for (uint16_t p = 0; p < pairs; ++p) {
            TQXLineInfo line;
            uint16_t number = 0;
            subsection.U32(offsets + uint64_t(p) * 4, line.offset);
            subsection.U16(lines + uint64_t(p) * 2, number);
            line.lineNo = number;
            file.lines.push_back(line);
        }
    }
    for (uint16_t s = 0; s < segments; ++s) {
        TQXSegmentRange range;
        subsection.U32(ranges + uint64_t(s) * 8, range.start);
        subsection.U32(ranges + uint64_t(s) * 8 + 4, range.end);
        file.segments.push_back(range);
    }
    sourceModules_.push_back(std::move(file));
    return true;
}

bool TQXTD32InfoParser::ReadSymbols(ByteView subsection) {
    // Records start at offset 4. Each has a 16-bit length that does not count itself, followed by
    // the type, so a record spans length + 2 bytes.
    for (uint64_t at = 4; at < subsection.size;) {
        uint16_t length = 0, type = 0;
        // A length below 2 could not hold the type. Requiring at least 2 also makes each step
        // advance by at least 4 bytes.
        if (!subsection.U16(at, length) || length < 2 || !subsection.Has(at, uint64_t(length) + 2)) return false;
        subsection.U16(at + 2, type);
        RecordFields fields(subsection.Sub(at, uint64_t(length) + 2));
        auto symbol = ReadSymbol(type, fields);
        // A known record whose fields run past its length fails the whole subsection.
        if (!fields.Ok()) return false;
        if (symbol) symbols_.push_back(std::move(symbol));
        at += uint64_t(length) + 2;
    }
    return true;
}

}  // namespace faultra
