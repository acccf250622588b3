/*
 * Builds the key tables for the blank-key checks. It keeps a fixed list of key types, each with a
 * writer of a rising value for record n, and the table levels and key shapes to run at.
 * MakeRecords lays the fields out by the same widths and order that DescribeTable gives its
 * columns, ending with a Money value.
 */
#include "BlankKeyTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"

namespace testsupport {

namespace px = engine::paradox;

namespace {

// Stored big-endian, with negative values fully inverted and others given the sign bit, so the
// bytes compare in the values' order. 1.0 starts with 0xBF and -1.0 with 0x40.
void StoreDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bits = value < 0 ? ~bits : bits | (uint64_t(1) << 63);
    for (int i = 7; i >= 0; --i, bits >>= 8) p[i] = uint8_t(bits);
}

// Nibbles 1 to 32 lie over p[1]..p[16], odd ones high, filled from nibble 32 back. n = 7 gives
// 700: p[16] stays 0 and p[15] gets 0x07. Digits are ORed in, so the field must start zeroed.
void StoreBcd(uint8_t* p, int n) {  // two decimals: n * 100 in the last digit nibbles
    p[0] = 0x80 | 2;
    unsigned digits = unsigned(n) * 100;
    for (int nibble = 32; digits; --nibble, digits /= 10) {
        const int byte = 1 + (nibble - 1) / 2;
        p[byte] |= uint8_t(nibble % 2 ? (digits % 10) << 4 : digits % 10);
    }
}

unsigned Width(const KeyType& t) { return px::FieldWidth(t.code, t.sizeByte); }

}  // namespace

const std::vector<KeyType>& KeyTypes() {
    // Only Logical uses the count: 0x80 for the first half of the records, 0x81 for the rest.
    static const std::vector<KeyType> types = {
        {"Alpha", px::kAlpha, 8,
         [](uint8_t* p, int n, int) { std::snprintf(reinterpret_cast<char*>(p), 8, "K%06d", n); }},
        {"Date", px::kDate, 4, [](uint8_t* p, int n, int) { px::WriteRecordInt(p, 4, 730000 + n); }},
        {"Short", px::kShort, 2, [](uint8_t* p, int n, int) { px::WriteRecordInt(p, 2, n - 100); }},
        {"Long", px::kLong, 4, [](uint8_t* p, int n, int) { px::WriteRecordInt(p, 4, n * 1000 - 50000); }},
        {"Number", px::kNumber, 8, [](uint8_t* p, int n, int) { StoreDouble(p, n * 1.5 - 40); }},
        {"Money", px::kCurrency, 8, [](uint8_t* p, int n, int) { StoreDouble(p, n * 0.25); }},
        {"Logical", px::kLogical, 1, [](uint8_t* p, int n, int records) { p[0] = n <= records / 2 ? 0x80 : 0x81; }},
        {"Time", px::kTime, 4, [](uint8_t* p, int n, int) { px::WriteRecordInt(p, 4, n * 60000); }},
        {"Timestamp", px::kTimestamp, 8, [](uint8_t* p, int n, int) { StoreDouble(p, (730000.0 + n) * 86400000.0); }},
        {"AutoInc", px::kAutoInc, 4, [](uint8_t* p, int n, int) { px::WriteRecordInt(p, 4, n); }},
        {"BCD", px::kBcd, 2, [](uint8_t* p, int n, int) { StoreBcd(p, n); }},
    };
    return types;
}

const KeyType& KeyTypeNamed(const char* name) {
    const auto& types = KeyTypes();
    return *std::find_if(types.begin(), types.end(), [&](const KeyType& t) { return std::strcmp(t.name, name) == 0; });
}

const std::vector<TableLevel>& TableLevels() {
    static const std::vector<TableLevel> levels = {{3, 0x03}, {4, 0x09}, {7, 0x0C}};
    return levels;
}

bool AllowedAt(const KeyType& type, const TableLevel& level) {
    return level.number >= px::DescribeFieldType(type.code).sinceLevel;
}

// The 8 is the Money field that DescribeTable appends and MakeRecords fills.
unsigned KeyShape::recordSize() const {
    unsigned size = 8;
    for (const KeyType* t : key) size += Width(*t);
    return size;
}

std::vector<KeyShape> ShapesBlanking(const KeyType& type) {
    const KeyType& alpha = KeyTypeNamed("Alpha");
    std::vector<KeyShape> shapes;
    if (type.code != px::kLogical)  // a Logical key holds two records
        shapes.push_back({"alone", {&type}, 0, Width(type)});
    shapes.push_back({"first of two", {&type, &alpha}, 0, Width(type)});
    shapes.push_back({"last of two", {&alpha, &type}, Width(alpha), Width(type)});
    return shapes;
}

// Columns are named K1, K2 and so on in key order, then Valor.
px::NewTable DescribeTable(const KeyShape& shape, const TableLevel& level) {
    px::NewTable table;
    for (size_t i = 0; i < shape.key.size(); ++i)
        table.columns.push_back({shape.key[i]->code, shape.key[i]->sizeByte, "K" + std::to_string(i + 1)});
    table.columns.push_back({px::kCurrency, 8, "Valor"});
    table.keyFields = uint16_t(shape.key.size());
    table.fileVersion = level.fileVersion;
    table.blockSizeCode = 1;
    return table;
}

std::vector<Record> MakeRecords(const KeyShape& shape, int count) {
    std::vector<Record> records;
    for (int n = 1; n <= count; ++n) {
        // The zeroed record is what StoreBcd's ORing needs.
        Record record(shape.recordSize(), 0);
        unsigned at = 0;
        for (const KeyType* t : shape.key) {
            t->value(&record[at], n, count);
            at += Width(*t);
        }
        StoreDouble(&record[at], n * 10.0);
        records.push_back(std::move(record));
    }
    return records;
}

// 1018 bytes divided by the record size, rounded down: a 16-byte record gives 63.
int RecordsPerBlock(const KeyShape& shape) { return int((1024 - 6) / shape.recordSize()); }

}  // namespace testsupport
