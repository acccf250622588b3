/*
 * Builds a JDBG blob from the four lists and the name form set on JdbgWriter. Each distinct name
 * goes once into a pool, stored masked or packed. The unit, file, routine and line lists become
 * tables of variable-length differences, each ended by a marker. A fixed header holds the part
 * offsets, then an optional checksum over the padded blob.
 */
#include "JdbgWriter.h"

#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

// Written after each table's last row; in the variable-length form it takes five bytes.
constexpr uint32_t kEnd = 0x7FFFFFFF;

// Gives each allowed character a 6-bit code from 1 to 63: digits 1-10, upper case 11-36, lower
// case 37-62 and underscore 63. Zero is kept for the terminator, and any other character throws.
unsigned PackedCode(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0') + 1;
    if (c >= 'A' && c <= 'Z') return unsigned(c - 'A') + 11;
    if (c >= 'a' && c <= 'z') return unsigned(c - 'a') + 37;
    if (c == '_') return 63;
    throw std::invalid_argument("not storable in packed form");
}

// A leading '@' is allowed because JdbgPackedName turns it into a marker byte. Any other character
// outside the packed set sends the name to the masked form.
bool Packable(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool packable = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!packable && !(i == 0 && c == '@')) return false;
    }
    return true;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// A 1 byte, then each character XORed with 0xAA, then a zero. 0xAA itself is left unchanged,
// because XOR would turn it into the zero terminator. E.g. 'A' (0x41) is stored as 0xEB.
std::vector<uint8_t> JdbgMaskedName(const std::string& name) {
    std::vector<uint8_t> out{1};
    for (unsigned char c : name) out.push_back(c == 0xAA ? c : c ^ 0xAA);
    out.push_back(0);
    return out;
}

// E.g. "Ab" gives codes 11, 38, 0, 0, grouped as 11 | 38 << 6 = 0x98B and stored as 8B 09 00.
std::vector<uint8_t> JdbgPackedName(const std::string& name) {
    std::vector<uint8_t> out;
    std::string body = name;
    if (!body.empty() && body[0] == '@') {
        out.push_back(2);
        body.erase(0, 1);
    }
    std::vector<unsigned> codes;
    for (char c : body) codes.push_back(PackedCode(c));
    // The terminating zero code is always added, so a four-character name takes a second group: 5
    // codes padded to 8, or 6 bytes.
    codes.push_back(0);
    while (codes.size() % 4) codes.push_back(0);
    for (size_t i = 0; i < codes.size(); i += 4) {
        uint32_t group = codes[i] | codes[i + 1] << 6 | codes[i + 2] << 12 | codes[i + 3] << 18;
        for (int b = 0; b < 3; ++b) out.push_back(static_cast<uint8_t>(group >> (8 * b)));
    }
    return out;
}

// E.g. 300 (0x12C) is written as 0xAC, then 0x02.
void AppendJdbgNumber(std::vector<uint8_t>& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// Sums the blob's little-endian 32-bit words modulo 2^32 on a copy whose bytes 29 to 32, where
// Build stores the checksum, are zeroed. Bytes after the last full word are not summed.
uint32_t JdbgChecksum(const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> zeroed = blob;
    Put32(zeroed, 29, 0);
    uint32_t sum = 0;
    for (size_t at = 0; at + 4 <= zeroed.size(); at += 4)
        sum += zeroed[at] | zeroed[at + 1] << 8 | zeroed[at + 2] << 16 | uint32_t(zeroed[at + 3]) << 24;
    return sum;
}

std::vector<uint8_t> JdbgWriter::Build() const {
    std::vector<uint8_t> pool;
    std::map<std::string, uint32_t> indexOf;
    // The index is the name's byte offset in the pool plus one, so 0 can stand for an empty name.
    // A repeated name gets the index it was first given.
    auto nameIndex = [&](const std::string& name) -> uint32_t {
        if (name.empty()) return 0;
        auto found = indexOf.find(name);
        if (found != indexOf.end()) return found->second;
        uint32_t index = static_cast<uint32_t>(pool.size()) + 1;
        // The masked form is used when it is chosen, or when the name has characters PackedCode
        // would reject.
        auto stored = form == JdbgNameForm::Masked || !Packable(name) ? JdbgMaskedName(name) : JdbgPackedName(name);
        pool.insert(pool.end(), stored.begin(), stored.end());
        return indexOf[name] = index;
    };
    // Differences are stored as 32-bit values, wrapping like the reader adds them.
    auto table = [](const std::vector<std::vector<uint32_t>>& rows) {
        std::vector<uint8_t> out;
        // Each column is coded as its difference from the same column of the previous row, and the
        // first row from zero. E.g. line rows (0x00, 10) and (0x10, 11) give 0, 10, then 0x10, 1.
        std::vector<uint32_t> previous(rows.empty() ? 0 : rows[0].size(), 0);
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) AppendJdbgNumber(out, row[i] - previous[i]);
            previous = row;
        }
        AppendJdbgNumber(out, kEnd);
        return out;
    };
    std::vector<std::vector<uint32_t>> unitRows, fileRows, routineRows, lineRows;
    for (const auto& unit : units) unitRows.push_back({unit.start, nameIndex(unit.name)});
    for (const auto& file : sourceFiles) fileRows.push_back({file.start, nameIndex(file.name)});
    for (const auto& routine : routines)
        routineRows.push_back({routine.start, nameIndex(routine.first), nameIndex(routine.second)});
    for (const auto& line : lines) lineRows.push_back({line.start, line.line});

    // 34 header bytes: "JDBG" and a 1 at byte 4, one 32-bit part offset per part from byte 5, the
    // checksum at byte 29 and the checksum flag at byte 33.
    std::vector<uint8_t> blob(34, 0);
    blob[0] = 'J', blob[1] = 'D', blob[2] = 'B', blob[3] = 'G', blob[4] = 1;
    size_t field = 5;
    // The order is unit, file, routine and line tables, then the pool. Each offset is the blob
    // size when its part is appended, so offsets count from the blob start; bytes 25 to 28 stay
    // zero.
    for (const auto& part : {table(unitRows), table(fileRows), table(routineRows), table(lineRows), pool}) {
        Put32(blob, field, static_cast<uint32_t>(blob.size()));
        field += 4;
        blob.insert(blob.end(), part.begin(), part.end());
    }
    while (blob.size() % 4) blob.push_back(0);
    blob[33] = withChecksum ? 1 : 0;
    // The padding and flag are already in place, so the sum covers the final bytes, with the
    // checksum field itself read as zero.
    if (withChecksum) Put32(blob, 29, JdbgChecksum(blob));
    return blob;
}

}  // namespace testsupport
