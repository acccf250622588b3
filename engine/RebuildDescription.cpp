/*
 * Fills the rebuild description the application hands over and checks one it gives back, working
 * on raw little-endian bytes at the offsets the header fixes. Entries for fields, indexes,
 * security, validity checks and referential checks are built as zeroed byte vectors, then copied
 * by Put into the arrays whose counts and addresses the description holds. Index entries come from
 * the table's family: the primary index and each secondary index file, whose own header gives its
 * kind and fields.
 */
#include "engine/RebuildDescription.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/PathPieces.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FileReader.h"

namespace engine::rebuilddesc {

namespace {

using engine::paradox::ReadLE16;
using engine::paradox::WriteLE16;

// The area is zeroed first and at most size-1 bytes are copied, so the text is always terminated:
// a 40-character name put into 32 bytes keeps its first 31.
void PutText(uint8_t* at, const std::string& text, size_t size) {
    std::memset(at, 0, size);
    std::memcpy(at, text.data(), std::min(text.size(), size - 1));
}

// The array an address field points to; null when there is none or this
// build cannot hold it in 32 bits.
uint8_t* ArrayAt(const uint8_t* description, unsigned offset) {
    // Checked at compile time, so on a build whose pointers are not 32 bits the stored address is
    // never turned into a pointer.
    if constexpr (sizeof(void*) != 4) return nullptr;
    return reinterpret_cast<uint8_t*>(uintptr_t(engine::paradox::ReadLE32(description + offset)));
}

void FillField(uint8_t* e, unsigned number, const engine::paradox::Field& field, bool key) {
    WriteLE16(e + field::kNumber, uint16_t(number));
    PutText(e + field::kName, field.name, 32);
    WriteLE16(e + field::kType, field.type);
    WriteLE16(e + field::kSizeByte, field.sizeByte);
    WriteLE16(e + field::kWidth, uint16_t(field.width));
    WriteLE16(e + field::kOffset, uint16_t(field.offset));
    WriteLE16(e + field::kKey, key ? 1 : 0);
}

// Table field numbers of the index's fields that name one of the table's.
std::vector<uint16_t> IndexedFields(const engine::paradox::TableHeader& index, const engine::paradox::TableHeader& table) {
    std::vector<uint16_t> numbers;
    for (const engine::paradox::Field& f : index.fields)
        for (size_t i = 0; i < table.fields.size(); ++i)
            if (engine::paradox::SameName(f.name, table.fields[i].name) && numbers.size() < 16) numbers.push_back(uint16_t(i + 1));
    return numbers;
}

std::vector<std::vector<uint8_t>> IndexEntries(const std::string& tablePath, const engine::paradox::TableHeader& table) {
    std::vector<std::vector<uint8_t>> entries;
    const engine::paradox::Family family = engine::paradox::FindFamily(tablePath);
    // A primary entry is made only for a keyed table whose family has a primary index; its key
    // fields are the table's first keyFields fields, numbered from 1.
    if (table.fileType == engine::paradox::kKeyedTable && !family.primaryIndex.empty()) {
        std::vector<uint8_t> e(kIndexes.entrySize, 0);
        PutText(&e[index::kFile], base::FileNameOf(family.primaryIndex), 261);
        WriteLE16(&e[index::kKind], 1);
        WriteLE16(&e[index::kMaintained], 1);
        WriteLE16(&e[index::kKeyFields], table.keyFields);
        for (uint16_t i = 0; i < table.keyFields && i < 16; ++i) WriteLE16(&e[index::kFieldNumbers + 2u * i], i + 1);
        entries.push_back(e);
    }
    for (const auto& secondary : family.secondaries) {
        std::vector<uint8_t> e(kIndexes.entrySize, 0);
        PutText(&e[index::kFile], base::FileNameOf(secondary.x), 261);
        engine::paradox::FileReader file;
        engine::paradox::Findings ignored;
        std::optional<engine::paradox::TableHeader> x;
        // A secondary index that cannot be opened, or whose header cannot be read, still gets an
        // entry with its file name and the rest left zero.
        if (file.open(secondary.x) == engine::paradox::OpenResult::Ok) x = engine::paradox::ReadHeader(file, ignored, "");
        if (x) {
            // Composite kinds list the table fields matched by name; a single-field index gives
            // the one field number its header stores. Only the two Inc file types set the
            // maintained flag.
            const bool composite = x->fileType == engine::paradox::kGroupX || x->fileType == engine::paradox::kGroupXInc;
            WriteLE16(&e[index::kKind], composite ? 3 : 2);
            WriteLE16(&e[index::kMaintained],
                      x->fileType == engine::paradox::kSecondaryXInc || x->fileType == engine::paradox::kGroupXInc ? 1 : 0);
            const std::vector<uint16_t> numbers =
                composite ? IndexedFields(*x, table) : std::vector<uint16_t>{x->indexFieldNumber};
            WriteLE16(&e[index::kKeyFields], uint16_t(numbers.size()));
            for (size_t i = 0; i < numbers.size(); ++i) WriteLE16(&e[index::kFieldNumbers + 2 * i], numbers[i]);
        }
        entries.push_back(e);
    }
    return entries;
}

// Copies up to the description's count of entries into its array.
bool Put(uint8_t* description, const ArrayPlace& place, const std::vector<std::vector<uint8_t>>& entries) {
    const uint16_t room = ReadLE16(description + place.count);
    if (room == 0) return true;
    uint8_t* array = ArrayAt(description, place.address);
    // A missing address is accepted on builds that never read addresses, but fails on a 32-bit
    // build.
    if (!array) return sizeof(void*) != 4;
    // Exactly room entries are written: with room 3 and one entry, slot 0 gets the entry and slots
    // 1 and 2 are zeroed; entries beyond room are dropped.
    for (size_t i = 0; i < room; ++i) {
        uint8_t* e = array + i * place.entrySize;
        if (i < entries.size()) std::memcpy(e, entries[i].data(), place.entrySize);
        else std::memset(e, 0, place.entrySize);
    }
    return true;
}

std::vector<std::vector<uint8_t>> NumberedEntries(unsigned count, unsigned size, const std::string& file) {
    std::vector<std::vector<uint8_t>> entries(count, std::vector<uint8_t>(size, 0));
    for (unsigned i = 0; i < count; ++i) {
        WriteLE16(&entries[i][0], uint16_t(i + 1));
        PutText(&entries[i][2], file, 261);
    }
    return entries;
}

}  // namespace

Counts CountsOf(const engine::paradox::TableFacts& facts) {
    Counts counts;
    counts.fields = facts.fields;
    counts.indexes = facts.indexes;
    // At most one security entry, present only for an encrypted table; both optional counts stay
    // 0.
    counts.security = facts.header.encrypted() ? 1 : 0;
    counts.validity = facts.validityChecks;
    counts.referential = facts.referentialChecks;
    return counts;
}

bool Fill(uint8_t* description, const std::string& tablePath, const engine::paradox::TableFacts& facts) {
    const engine::paradox::TableHeader& h = facts.header;
    std::vector<std::vector<uint8_t>> fields;
    for (size_t i = 0; i < h.fields.size(); ++i) {
        fields.emplace_back(kFields.entrySize, 0);
        FillField(fields.back().data(), unsigned(i + 1), h.fields[i], h.fileType == engine::paradox::kKeyedTable && i < h.keyFields);
    }
    std::vector<std::vector<uint8_t>> security;
    if (h.encrypted()) {
        security.emplace_back(kSecurity.entrySize, 0);
        WriteLE16(&security[0][0], 1);
        WriteLE16(&security[0][2], h.auxPasswords);
        WriteLE16(&security[0][4], 1);
    }
    const std::string val = base::FileNameOf(engine::paradox::FindFamily(tablePath).validity);
    // The && chain stops at the first array that cannot be filled, leaving the later arrays
    // untouched; the empty optional-parameter list zeroes every slot its count asks for.
    return Put(description, kFields, fields) && Put(description, kIndexes, IndexEntries(tablePath, h)) &&
           Put(description, kSecurity, security) &&
           Put(description, kValidity, NumberedEntries(facts.validityChecks, kValidity.entrySize, val)) &&
           Put(description, kReferential, NumberedEntries(facts.referentialChecks, kReferential.entrySize, val)) &&
           Put(description, kOptionalParams, {});
}

std::string ErrorTableOf(const uint8_t* description) {
    const auto* name = reinterpret_cast<const char*>(description + kErrorTable);
    // strnlen keeps the read inside the 261-byte name even when it has no terminator.
    return std::string(name, strnlen(name, 261));
}

bool Matches(const uint8_t* description, const std::string& tablePath, const engine::paradox::TableFacts& facts) {
    const auto* path = reinterpret_cast<const char*>(description + kPath);
    // The description must name the same table, and then its field count must equal the header's.
    if (!engine::paradox::SameName(std::string(path, strnlen(path, 261)), tablePath)) return false;
    const engine::paradox::TableHeader& h = facts.header;
    if (ReadLE16(description + kFields.count) != h.fields.size()) return false;
    const uint8_t* array = ArrayAt(description, kFields.address);
    if (!array) return true;  // the fixed part is all there is to compare
    for (size_t i = 0; i < h.fields.size(); ++i) {
        const uint8_t* e = array + i * kFields.entrySize;
        // Only type and width are compared for each field; names, offsets and key flags may
        // differ.
        if (ReadLE16(e + field::kType) != h.fields[i].type || ReadLE16(e + field::kWidth) != h.fields[i].width)
            return false;
    }
    return true;
}

}  // namespace engine::rebuilddesc
