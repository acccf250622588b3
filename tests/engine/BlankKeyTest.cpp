// Blank keys are the damage the pharmacy's tables carry most: a key field
// left empty by a crashed writer, alone or as one field of a composite key,
// anywhere in the table. Verify must answer about every such table, and a
// rebuild must keep every record and leave a table that verifies clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableWriter.h"
#include "engine/paradox/Verifier.h"

namespace {

namespace fs = std::filesystem;
namespace px = engine::paradox;
using testsupport::Record;
using testsupport::ScratchFolder;

// A key field type with a value for every record number n >= 1, non-blank
// and rising with n (Logical holds two values and rises with n in halves).
struct KeyType {
    const char* name;
    uint8_t code;
    uint8_t sizeByte;
    void (*value)(uint8_t* field, int n, int records);
};

void StoreDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    bits = value < 0 ? ~bits : bits | (uint64_t(1) << 63);
    for (int i = 7; i >= 0; --i, bits >>= 8) p[i] = uint8_t(bits);
}

void StoreBcd(uint8_t* p, int n) {  // two decimals: n * 100 in the last digit nibbles
    p[0] = 0x80 | 2;
    unsigned digits = unsigned(n) * 100;
    for (int nibble = 32; digits; --nibble, digits /= 10) {
        const int byte = 1 + (nibble - 1) / 2;
        p[byte] |= uint8_t(nibble % 2 ? (digits % 10) << 4 : digits % 10);
    }
}

const KeyType kTypes[] = {
    {"Alpha", px::kAlpha, 8, [](uint8_t* p, int n, int) { std::snprintf(reinterpret_cast<char*>(p), 8, "K%06d", n); }},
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

const KeyType& TypeNamed(const char* name) {
    return *std::find_if(std::begin(kTypes), std::end(kTypes),
                         [&](const KeyType& t) { return std::strcmp(t.name, name) == 0; });
}

struct Level {
    int number;
    uint8_t fileVersion;
};
const Level kLevels[] = {{3, 0x03}, {4, 0x09}, {7, 0x0C}};

// The key's fields (the blanked one among them) and, after them, a Money
// field as the pharmacy's tables have. Records are written in key order;
// then the bytes [blankFrom, blankFrom + blankLength) of one record are
// zeroed where it stands, as a writer that died would leave them.
struct Shape {
    std::string name;
    std::vector<const KeyType*> key;
    unsigned blankFrom, blankLength;
};

unsigned Width(const KeyType& t) { return px::FieldWidth(t.code, t.sizeByte); }

// The blank field alone, first of a composite key, and last of one (the
// composite's other fields keep the keys apart).
std::vector<Shape> ShapesFor(const KeyType& type) {
    const KeyType& alpha = TypeNamed("Alpha");
    std::vector<Shape> shapes;
    if (type.code != px::kLogical)  // a Logical key holds two records
        shapes.push_back({"alone", {&type}, 0, Width(type)});
    shapes.push_back({"first of two", {&type, &alpha}, 0, Width(type)});
    shapes.push_back({"last of two", {&alpha, &type}, Width(alpha), Width(type)});
    return shapes;
}

bool AllowedAt(const KeyType& type, const Level& level) {
    const int needs = px::DescribeFieldType(type.code).sinceLevel;
    return level.number >= needs;
}

px::NewTable Describe(const Shape& shape, const Level& level) {
    px::NewTable table;
    for (size_t i = 0; i < shape.key.size(); ++i)
        table.columns.push_back({shape.key[i]->code, shape.key[i]->sizeByte, "K" + std::to_string(i + 1)});
    table.columns.push_back({px::kCurrency, 8, "Valor"});
    table.keyFields = uint16_t(shape.key.size());
    table.fileVersion = level.fileVersion;
    table.blockSizeCode = 1;
    return table;
}

unsigned RecordSize(const Shape& shape) {
    unsigned size = 8;
    for (const KeyType* t : shape.key) size += Width(*t);
    return size;
}

std::vector<Record> MakeRecords(const Shape& shape, int count) {
    std::vector<Record> records;
    for (int n = 1; n <= count; ++n) {
        Record record(RecordSize(shape), 0);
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

std::vector<Record> Sorted(std::vector<Record> records) {
    std::sort(records.begin(), records.end());
    return records;
}

std::vector<Record> RecordsIfAny(const std::string& table) {
    return fs::exists(table) ? testsupport::ChainRecords(table) : std::vector<Record>{};
}

std::string Findings(const std::string& table) {
    px::Findings findings;
    px::VerifyTable(table, nullptr, findings);
    std::string all;
    for (const auto& f : findings.kept()) all += "[" + std::to_string(f.level) + "] " + f.text + "\n";
    return all;
}

// Verifies the table (it must answer), rebuilds it and accounts for every
// record: kept in key order, or moved to a side table. A record whose whole
// key is blank goes to the problem table; any other stays in the table.
void VerifyAndRebuild(const std::string& table, const std::vector<Record>& written, const Record& damaged,
                      unsigned keyLength) {
    px::Findings findings;
    ASSERT_EQ(px::VerifyTable(table, nullptr, findings), px::VerifyOutcome::Done);

    ScratchFolder out;
    const px::RebuildTargets targets{out.file("Backup.Db"), out.file("KEYVIOL.DB"), out.file("PROBLEM.DB"), ""};
    px::RebuildCounts counts;
    ASSERT_EQ(px::RebuildTable(table, targets, nullptr, counts), px::RebuildOutcome::Done);
    EXPECT_EQ(testsupport::VerifyLevel(table), 0) << Findings(table);

    const std::vector<Record> kept = testsupport::ChainRecords(table);
    const std::vector<Record> violations = RecordsIfAny(targets.keyViolations);
    const std::vector<Record> problems = RecordsIfAny(targets.problems);
    EXPECT_EQ(kept, testsupport::InKeyOrder(table, kept)) << "records out of key order";
    std::vector<Record> all = kept;
    all.insert(all.end(), violations.begin(), violations.end());
    all.insert(all.end(), problems.begin(), problems.end());
    EXPECT_EQ(Sorted(all), Sorted(written)) << "a record was lost or invented";
    EXPECT_TRUE(violations.empty());
    const bool wholeKeyBlank = px::AllZero(damaged.data(), keyLength);
    const auto& home = wholeKeyBlank ? problems : kept;
    EXPECT_NE(std::find(home.begin(), home.end(), damaged), home.end())
        << (wholeKeyBlank ? "the blank key is not in the problem table" : "the partly blank key was not kept");
}

class BlankKey : public testing::TestWithParam<const KeyType*> {};

TEST_P(BlankKey, EveryPlaceEveryLevelWithAndWithoutTheIndex) {
    const KeyType& type = *GetParam();
    for (const Level& level : kLevels) {
        if (!AllowedAt(type, level)) continue;
        for (const Shape& shape : ShapesFor(type)) {
            const int perBlock = int((1024 - 6) / RecordSize(shape));
            const int count = 2 * perBlock + perBlock / 2;
            const struct {
                const char* name;
                int index;
            } places[] = {{"first of the table", 0},
                          {"last of a block", perBlock - 1},
                          {"first of a block", perBlock},
                          {"middle of a block", perBlock + perBlock / 2},
                          {"last of the table", count - 1}};
            for (const auto& place : places) {
                for (const bool withIndex : {true, false}) {
                    SCOPED_TRACE("level " + std::to_string(level.number) + ", " + shape.name + ", " + place.name +
                                 (withIndex ? ", with .PX" : ", without .PX"));
                    ScratchFolder folder;
                    const std::string table = folder.file("BLANK.DB");
                    std::vector<Record> records = MakeRecords(shape, count);
                    Record& damaged = records[size_t(place.index)];
                    std::fill_n(damaged.begin() + shape.blankFrom, shape.blankLength, 0);
                    testsupport::WriteTable(table, Describe(shape, level), unsigned(shape.key.size()), records);
                    if (!withIndex) fs::remove(folder.file("BLANK.PX"));
                    VerifyAndRebuild(table, records, damaged, RecordSize(shape) - 8);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BlankKey, testing::ValuesIn([] {
                             std::vector<const KeyType*> types;
                             for (const KeyType& t : kTypes) types.push_back(&t);
                             return types;
                         }()),
                         [](const testing::TestParamInfo<const KeyType*>& info) {
                             return std::string(info.param->name);
                         });

// The damage first seen in the field: a key of Date, Alpha 4 and Alpha 8
// whose first record lost its first ten bytes. The key's first eight bytes
// are zero but the key is not blank.
TEST(BlankKeyCases, FirstRecordWithTheFirstTenKeyBytesZeroed) {
    Shape shape{"date, alpha 4, alpha 8", {&TypeNamed("Date"), nullptr, &TypeNamed("Alpha")}, 0, 10};
    const KeyType alpha4{"Alpha 4", px::kAlpha, 4,
                         [](uint8_t* p, int n, int) { std::snprintf(reinterpret_cast<char*>(p), 4, "%03d", n); }};
    shape.key[1] = &alpha4;
    for (const Level& level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        ScratchFolder folder;
        const std::string table = folder.file("VENDAS.DB");
        std::vector<Record> records = MakeRecords(shape, 198);
        std::fill_n(records[0].begin(), 10, 0);
        testsupport::WriteTable(table, Describe(shape, level), 3, records);
        VerifyAndRebuild(table, records, records[0], 16);
    }
}

}  // namespace
