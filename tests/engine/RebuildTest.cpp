// Rebuilds of copies of real tables, sound and damaged: every readable record
// ends up in the new table, the key-violation table or the problem table; the
// new family verifies clean; and a rebuild that fails harms nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/Rebuild.h"

namespace {

using testsupport::ChainRecords;
using testsupport::InKeyOrder;
using testsupport::Record;
using testsupport::ScratchFolder;
using testsupport::VerifyLevel;
using engine::paradox::WriteLE16;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

std::string TableName(const std::string& fixture) { return fixture.substr(fixture.find('/') + 1); }

// The bytes of every file in a folder, by name.
std::map<std::string, Bytes> Snapshot(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testsupport::ReadBytes(entry.path().string());
    return files;
}

struct Rebuilt {
    engine::paradox::RebuildOutcome outcome;
    engine::paradox::RebuildCounts counts;
    engine::paradox::RebuildTargets targets;
};

Rebuilt RebuildInto(const std::string& table, const ScratchFolder& out) {
    Rebuilt r{};
    r.targets = {out.file("Backup.Db"), out.file("KEYVIOL.DB"), out.file("PROBLEM.DB")};
    r.outcome = engine::paradox::RebuildTable(table, r.targets, nullptr, r.counts);
    return r;
}

std::vector<Record> RecordsIfAny(const std::string& table) {
    return fs::exists(table) ? ChainRecords(table) : std::vector<Record>{};
}

TEST(Rebuild, RealTablesKeepEveryRecordInKeyOrderAndVerifyClean) {
    for (const std::string& fixture : testsupport::RealTables()) {
        if (fixture.rfind("encrypt/", 0) == 0) continue;
        SCOPED_TRACE(fixture);
        ScratchFolder folder, out;
        folder.copyFamily(fixture);
        const std::string table = folder.file(TableName(fixture));
        const Bytes original = testsupport::ReadBytes(table);
        const std::vector<Record> expected = InKeyOrder(table, ChainRecords(table));

        const Rebuilt r = RebuildInto(table, out);
        ASSERT_EQ(r.outcome, engine::paradox::RebuildOutcome::Done);
        EXPECT_EQ(ChainRecords(table), expected);
        EXPECT_EQ(r.counts.kept, expected.size());
        EXPECT_EQ(r.counts.keyViolations + r.counts.problems, 0u);
        EXPECT_EQ(VerifyLevel(table), 0);
        EXPECT_EQ(testsupport::ReadBytes(r.targets.backup), original);
        for (const auto& [name, bytes] : Snapshot(folder.path()))
            EXPECT_EQ(name.find('~'), std::string::npos) << "left behind: " << name;
    }
}

TEST(Rebuild, EncryptedAndUndescribedTablesAreLeftAsTheyAre) {
    struct Case {
        const char* fixture;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"encrypt/encrypted.db", nullptr},
        {"db/ORDERS.DB", [](Bytes& b) { b[0x00] += 1; }},              // record size
        {"db/ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x23], 12); }},   // key fields
        {"db/ORDERS.DB", [](Bytes& b) { b.resize(0x40); }},            // not even a header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder folder, out;
        folder.copyFamily(c.fixture);
        const std::string table = folder.file(TableName(c.fixture));
        if (c.damage) testsupport::Damage(table, c.damage);
        const auto before = Snapshot(folder.path());
        EXPECT_EQ(RebuildInto(table, out).outcome, engine::paradox::RebuildOutcome::NotRebuildable);
        EXPECT_EQ(Snapshot(folder.path()), before);
        EXPECT_TRUE(Snapshot(out.path()).empty());
    }
}

// ORDERS: 224 records in 8 full blocks of 28 (2 KiB blocks, 71-byte records,
// key: the first 5 bytes, an Alpha field). logical: 4 one-byte records.
constexpr size_t kHeader = 0x800, kBlock = 0x800, kRecord = 71;
size_t BlockAt(int n) { return kHeader + size_t(n - 1) * kBlock; }
size_t RecordAt(int block, int i) { return BlockAt(block) + 6 + size_t(i) * kRecord; }

struct Damage {
    const char* name;
    const char* fixture;
    const char* file;
    std::function<void(Bytes&)> apply;  // empty: delete the file
    uint64_t kept, keyViolations, problems;  // counted by hand from the layout above
};

class DamagedRebuild : public testing::TestWithParam<Damage> {};

TEST_P(DamagedRebuild, AccountsForEveryReadableRecordAndVerifiesClean) {
    const Damage& d = GetParam();
    ScratchFolder folder, out;
    folder.copyFamily(d.fixture);
    testsupport::Damage(folder.file(d.file), d.apply);
    const std::string table = folder.file(TableName(d.fixture));
    ASSERT_NE(VerifyLevel(table), 0) << "the damage must show before the rebuild";

    const Rebuilt r = RebuildInto(table, out);
    ASSERT_EQ(r.outcome, engine::paradox::RebuildOutcome::Done);
    EXPECT_EQ(VerifyLevel(table), 0);
    const std::vector<Record> kept = ChainRecords(table);
    const std::vector<Record> violations = RecordsIfAny(r.targets.keyViolations);
    const std::vector<Record> problems = RecordsIfAny(r.targets.problems);
    EXPECT_EQ(kept.size(), d.kept);
    EXPECT_EQ(violations.size(), d.keyViolations);
    EXPECT_EQ(problems.size(), d.problems);
    EXPECT_EQ(r.counts.kept, d.kept);
    EXPECT_EQ(r.counts.keyViolations, d.keyViolations);
    EXPECT_EQ(r.counts.problems, d.problems);
    EXPECT_EQ(kept, InKeyOrder(table, kept)) << "records out of key order";
    // Blob pointers of moved records still lead to their blobs.
    const bool blobs = fs::exists(folder.file(std::string(TableName(d.fixture)).replace(TableName(d.fixture).size() - 2, 2, "MB")));
    for (const char* side : {"KEYVIOL", "PROBLEM"})
        if (fs::exists(out.file(std::string(side) + ".DB")))
            EXPECT_EQ(fs::exists(out.file(std::string(side) + ".MB")), blobs) << side;
    // The problem table keeps the bad values as they were; the other must be sound.
    if (fs::exists(r.targets.keyViolations)) EXPECT_EQ(VerifyLevel(r.targets.keyViolations), 0);
}

const Damage kDamages[] = {
    {"RecordCount", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x06] += 1; }, 224, 0, 0},
    {"ModifiedFlag", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x14] = 1; }, 224, 0, 0},
    {"LastBlock", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x10], 7); }, 224, 0, 0},
    {"BadPrevious", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(3) + 2], 7); }, 224, 0, 0},
    // The chain loses blocks 6-8; they are found as orphans.
    {"CyclicChain", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(5)], 2); }, 224, 0, 0},
    {"NextOutOfRange", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(2)], 500); }, 224, 0, 0},
    {"ChainSkipsABlock", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(3)], 5); }, 224, 0, 0},
    // Block 2's record count is unreadable: its 28 slots are taken one by one.
    {"BadAddDataSize", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(2) + 4], 5); }, 224, 0, 0},
    // The file ends after 3 records of the last block: 25 are gone.
    {"Truncated", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b.resize(RecordAt(8, 3)); }, 199, 0, 0},
    {"DuplicateKey", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) { std::copy_n(&b[RecordAt(1, 1)], 5, &b[RecordAt(1, 2)]); }, 223, 1, 0},
    {"DuplicateKeysFarApart", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) {
         std::copy_n(&b[RecordAt(1, 0)], 5, &b[RecordAt(7, 3)]);
         std::copy_n(&b[RecordAt(2, 0)], 5, &b[RecordAt(8, 27)]);
     },
     222, 2, 0},
    {"UnsortedKeys", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) {
         Bytes first(&b[RecordAt(1, 0)], &b[RecordAt(1, 1)]);
         std::copy_n(&b[RecordAt(6, 5)], kRecord, &b[RecordAt(1, 0)]);
         std::copy(first.begin(), first.end(), &b[RecordAt(6, 5)]);
     },
     224, 0, 0},
    {"BlankKey", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { std::fill_n(&b[RecordAt(2, 4)], 5, 0); }, 223, 0, 1},
    {"BadLogicalValue", "fields/logical.db", "logical.db", [](Bytes& b) { b[BlockAt(1) + 6] = 0x85; }, 3, 0, 1},
    {"StaleIndexLink", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[0x2C] += 1; }, 224, 0, 0},
    {"IndexCountWrong", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[BlockAt(1) + 6 + 5 + 3] += 1; }, 224, 0, 0},
    {"MissingIndex", "db/ORDERS.DB", "ORDERS.PX", nullptr, 224, 0, 0},
    {"IndexNotAnIndex", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[0x04] = 2; }, 224, 0, 0},
    {"ValidityLink", "db/AREACODE.DB", "AREACODE.VAL", [](Bytes& b) { b[0] += 1; }, 135, 0, 0},
    {"SecondaryLink", "joins/C.DB", "C.X02", [](Bytes& b) { b[0x2E] += 1; }, 3, 0, 0},
    {"SecondaryWithoutY", "joins/C.DB", "C.Y02", nullptr, 3, 0, 0},
    // The secondary index on City must lose the entry of the record that moves.
    {"SecondaryAfterAKeyViolation", "db/CUSTOMER.DB", "CUSTOMER.DB",
     [](Bytes& b) { std::copy_n(&b[0x800 + 6], 4, &b[0x800 + 6 + 394]); }, 19, 1, 0},
    {"ZipcodesUnsorted", "areas/ZIPCODES.DB", "ZIPCODES.DB",
     [](Bytes& b) {
         // Swap the first records of the first and the last block.
         const size_t first = 0x800 + 6, last = 0x800 + size_t(685) * 0x800 + 6;
         for (size_t i = 0; i < 32; ++i) std::swap(b[first + i], b[last + i]);
     },
     43185, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedRebuild, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A write that fails anywhere in a rebuild (a full disk, here simulated)
// leaves the family byte for byte as it was, and no stray files beside it.
TEST(Rebuild, AFailedWriteAnywhereLeavesTheFamilyUntouched) {
    ScratchFolder folder;
    folder.copyFamily("db/ORDERS.DB");
    const std::string table = folder.file("ORDERS.DB");
    Bytes bytes = testsupport::ReadBytes(table);
    std::copy_n(&bytes[RecordAt(1, 1)], 5, &bytes[RecordAt(1, 2)]);  // a key violation
    std::fill_n(&bytes[RecordAt(2, 4)], 5, 0);                       // a problem record
    bytes[0x14] = 1;
    testsupport::WriteBytes(table, bytes);
    const auto before = Snapshot(folder.path());

    // Backup 22.5 KiB, new .DB 18 KiB, .PX 4 KiB, side tables 4 KiB each.
    for (uint64_t budget : {0u, 100u, 2048u, 20000u, 22600u, 24000u, 30000u, 41000u, 45000u, 50000u, 52000u}) {
        SCOPED_TRACE(budget);
        ScratchFolder out;
        engine::paradox::FileWriter::LimitWrites(budget);
        const Rebuilt r = RebuildInto(table, out);
        engine::paradox::FileWriter::LimitWrites(std::nullopt);
        EXPECT_TRUE(r.outcome == engine::paradox::RebuildOutcome::BackupFailed ||
                    r.outcome == engine::paradox::RebuildOutcome::WriteFailed);
        EXPECT_EQ(Snapshot(folder.path()), before);
        EXPECT_FALSE(fs::exists(r.targets.keyViolations));
        EXPECT_FALSE(fs::exists(r.targets.problems));
    }
    ScratchFolder out;
    EXPECT_EQ(RebuildInto(table, out).outcome, engine::paradox::RebuildOutcome::Done);
    EXPECT_EQ(VerifyLevel(table), 0);
}

TEST(Rebuild, ReportsProgressRisingToOneHundred) {
    ScratchFolder folder, out;
    folder.copyFamily("areas/ZIPCODES.DB");
    std::vector<unsigned> seen;
    engine::paradox::RebuildCounts counts;
    ASSERT_EQ(engine::paradox::RebuildTable(folder.file("ZIPCODES.DB"),
                                    {out.file("B.DB"), out.file("K.DB"), out.file("P.DB")},
                                    [&](unsigned percent) { seen.push_back(percent); }, counts),
              engine::paradox::RebuildOutcome::Done);
    ASSERT_GT(seen.size(), 20u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
