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

#include "BlankKeyTables.h"
#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableFacts.h"
#include "engine/paradox/Verifier.h"

namespace {

namespace fs = std::filesystem;
namespace px = engine::paradox;
using testsupport::Record;
using testsupport::ScratchFolder;

using testsupport::KeyShape;
using testsupport::KeyType;
using testsupport::TableLevel;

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
    EXPECT_TRUE(kept == testsupport::InKeyOrder(table, kept)) << "records out of key order";
    std::vector<Record> all = kept;
    all.insert(all.end(), violations.begin(), violations.end());
    all.insert(all.end(), problems.begin(), problems.end());
    EXPECT_TRUE(Sorted(all) == Sorted(written))
        << "a record was lost or invented: " << all.size() << " records rebuilt of " << written.size();
    EXPECT_TRUE(violations.empty());
    const bool wholeKeyBlank = px::AllZero(damaged.data(), keyLength);
    const auto& home = wholeKeyBlank ? problems : kept;
    EXPECT_NE(std::find(home.begin(), home.end(), damaged), home.end())
        << (wholeKeyBlank ? "the blank key is not in the problem table" : "the partly blank key was not kept");
}

class BlankKey : public testing::TestWithParam<KeyType> {};

TEST_P(BlankKey, EveryPlaceEveryLevelWithAndWithoutTheIndex) {
    const KeyType& type = GetParam();
    for (const TableLevel& level : testsupport::TableLevels()) {
        if (!testsupport::AllowedAt(type, level)) continue;
        for (const KeyShape& shape : testsupport::ShapesBlanking(type)) {
            const int perBlock = testsupport::RecordsPerBlock(shape);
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
                    std::vector<Record> records = testsupport::MakeRecords(shape, count);
                    Record& damaged = records[size_t(place.index)];
                    std::fill_n(damaged.begin() + shape.blankFrom, shape.blankLength, 0);
                    testsupport::WriteTable(table, testsupport::DescribeTable(shape, level), unsigned(shape.key.size()),
                                            records);
                    if (!withIndex) fs::remove(folder.file("BLANK.PX"));
                    VerifyAndRebuild(table, records, damaged, shape.keyLength());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BlankKey, testing::ValuesIn(testsupport::KeyTypes()),
                         [](const testing::TestParamInfo<KeyType>& info) { return std::string(info.param.name); });

// The damage first seen in the field: a key of Date, Alpha 4 and Alpha 8
// whose first record lost its first ten bytes. The key's first eight bytes
// are zero but the key is not blank.
TEST(BlankKeyCases, FirstRecordWithTheFirstTenKeyBytesZeroed) {
    const KeyType alpha4{"Alpha 4", px::kAlpha, 4,
                         [](uint8_t* p, int n, int) { std::snprintf(reinterpret_cast<char*>(p), 4, "%03d", n); }};
    const KeyShape shape{"date, alpha 4, alpha 8",
                         {&testsupport::KeyTypeNamed("Date"), &alpha4, &testsupport::KeyTypeNamed("Alpha")},
                         0,
                         10};
    for (const TableLevel& level : testsupport::TableLevels()) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        ScratchFolder folder;
        const std::string table = folder.file("VENDAS.DB");
        std::vector<Record> records = testsupport::MakeRecords(shape, 198);
        std::fill_n(records[0].begin(), shape.blankLength, 0);
        testsupport::WriteTable(table, testsupport::DescribeTable(shape, level), 3, records);
        VerifyAndRebuild(table, records, records[0], shape.keyLength());
    }
}

// Real tables of another project, their first, a middle and their last
// record's key zeroed where it stands: its first ten bytes, then all of it.
// (Encrypted tables are left out: their records are not on disk as such.)
TEST(BlankKeyCases, RealTablesWithAKeyZeroedWhereItStands) {
    int damaged = 0;
    for (const std::string& fixture : testsupport::RealTables()) {
        px::TableFacts facts;
        ASSERT_EQ(px::ReadTableFacts(testsupport::FixturePath(fixture), facts), px::FactsResult::Ok) << fixture;
        const px::TableHeader& header = facts.header;
        if (header.fileType != px::kKeyedTable || header.numRecords < 3 || header.numRecords > 2000) continue;
        const std::string fixturePath = testsupport::FixturePath(fixture);
        const std::vector<Record> original = testsupport::ChainRecords(fixturePath);
        const std::vector<uint64_t> offsets = testsupport::ChainRecordOffsets(fixturePath);
        const unsigned keyLength = header.keyLength();
        for (const size_t which : {size_t(0), original.size() / 2, original.size() - 1}) {
            for (const unsigned zeroed : {std::min(10u, keyLength), keyLength}) {
                SCOPED_TRACE(fixture + ", record " + std::to_string(which + 1) + ", " + std::to_string(zeroed) +
                             " key bytes zeroed");
                ScratchFolder folder;
                folder.copyFamily(fixture);
                const std::string table = folder.file(fixture.substr(fixture.find('/') + 1));
                std::vector<uint8_t> bytes = testsupport::ReadBytes(table);
                const auto at = bytes.begin() + std::ptrdiff_t(offsets[which]);
                if (!std::equal(original[which].begin(), original[which].end(), at)) continue;  // enciphered
                std::fill_n(at, zeroed, 0);
                testsupport::WriteBytes(table, bytes);
                std::vector<Record> records = original;
                std::fill_n(records[which].begin(), zeroed, 0);
                VerifyAndRebuild(table, records, records[which], keyLength);
                ++damaged;
            }
        }
    }
    EXPECT_GT(damaged, 60) << "too few real tables were damaged";
}

}  // namespace
