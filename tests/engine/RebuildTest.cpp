// Rebuilds of copies of real tables, sound and damaged: every readable record
// ends up in the new table, the key-violation table or the problem table; the
// new family verifies clean; and a rebuild that fails harms nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/ErrorTable.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableFacts.h"

namespace {

using engine::paradox::WriteLE16;
using testsupport::ChainRecords;
using testsupport::FixturePath;
using testsupport::InKeyOrder;
using testsupport::Record;
using testsupport::ScratchFolder;
using testsupport::VerifyLevel;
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
    r.targets = {out.file("Backup.Db"), out.file("KEYVIOL.DB"), out.file("PROBLEM.DB"), out.file("Rebuild.DB")};
    r.outcome = engine::paradox::RebuildTable(table, r.targets, nullptr, r.counts);
    return r;
}

std::vector<Record> RecordsIfAny(const std::string& table) {
    return fs::exists(table) ? ChainRecords(table) : std::vector<Record>{};
}

TEST(Rebuild, RealTablesKeepEveryRecordInKeyOrderAndVerifyClean) {
    for (const std::string& fixture : testsupport::RealTables()) {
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

TEST(Rebuild, UndescribedTablesAreLeftAsTheyAre) {
    struct Case {
        const char* fixture;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"db/ORDERS.DB", [](Bytes& b) { b[0x00] += 1; }},             // record size
        {"db/ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x23], 12); }},  // key fields
        {"db/ORDERS.DB", [](Bytes& b) { b.resize(0x40); }},           // not even a header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder folder, out;
        folder.copyFamily(c.fixture);
        const std::string table = folder.file(TableName(c.fixture));
        testsupport::Damage(table, c.damage);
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

// The same places in any table file, from its own header.
size_t BlockIn(const Bytes& b, int n) { return engine::paradox::ReadLE16(&b[2]) + size_t(n - 1) * b[5] * 1024u; }
size_t RecordIn(const Bytes& b, int block, int i) {
    return BlockIn(b, block) + 6 + size_t(i) * engine::paradox::ReadLE16(&b[0]);
}
// A record count no block can hold.
void BreakCount(Bytes& b, int block) { WriteLE16(&b[BlockIn(b, block) + 4], 0x7FFF); }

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
    {"SecondaryLink", "joins/C.DB", "C.X02", [](Bytes& b) { b[0x2F] += 1; }, 3, 0, 0},
    {"SecondaryWithoutY", "joins/C.DB", "C.Y02", nullptr, 3, 0, 0},
    // The secondary index on City must lose the entry of the record that moves.
    {"SecondaryAfterAKeyViolation", "db/CUSTOMER.DB", "CUSTOMER.DB",
     [](Bytes& b) { std::copy_n(&b[0x800 + 6], 4, &b[0x800 + 6 + 394]); }, 19, 1, 0},
    // areas/AREACODE (unkeyed): 239 records in 27 blocks of 9, the last
    // holding 5 and, in its slack, four old rows the original software left.
    // A damaged count takes what the header's count leaves for the block: a
    // blank record and what follows it stay, the old rows stay out.
    {"BadCountKeepsABlankRecord", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) {
         std::fill_n(&b[RecordAt(2, 4)], kRecord, 0);
         BreakCount(b, 2);
     },
     223, 0, 1},
    {"BadCountKeepsABlankRowOfAnUnkeyedTable", "areas/AREACODE.DB", "AREACODE.DB",
     [](Bytes& b) {
         std::fill_n(&b[RecordIn(b, 3, 2)], 106, 0);
         BreakCount(b, 3);
     },
     239, 0, 0},
    {"BadCountLeavesOldRowsInTheSlack", "areas/AREACODE.DB", "AREACODE.DB", [](Bytes& b) { BreakCount(b, 27); }, 239, 0,
     0},
    // The header's count cannot be right (it leaves 128 for a block of 28):
    // the slots up to the first empty one are all there is.
    {"BadCountAndHeaderDisagree", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) {
         engine::paradox::WriteLE32(&b[0x06], 324);
         BreakCount(b, 2);
     },
     224, 0, 0},
    // A zeroed block ends the chain: the blocks after it are found as
    // orphans, and the zeros are no row.
    {"ZeroedBlockIsNoRow", "areas/AREACODE.DB", "AREACODE.DB",
     [](Bytes& b) { std::fill_n(&b[BlockIn(b, 5)], 1024, 0); }, 230, 0, 0},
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

// The whole of what a rebuild gives back, in one order.
std::vector<Record> EverythingRebuilt(const std::string& table, const Rebuilt& r) {
    std::vector<Record> all = ChainRecords(table);
    for (const std::string* side : {&r.targets.keyViolations, &r.targets.problems})
        for (Record& record : RecordsIfAny(*side)) all.push_back(std::move(record));
    std::sort(all.begin(), all.end());
    return all;
}

// Whichever block's record count is damaged, in every real table, the rebuild
// gives back exactly the records the table had: none lost, none invented.
TEST(Rebuild, ADamagedBlockCountLosesAndInventsNothing) {
    for (const std::string& fixture : testsupport::RealTables()) {
        if (fixture.rfind("encrypt/", 0) == 0) continue;  // a byte changed in place lands elsewhere once deciphered
        engine::paradox::TableFacts facts;
        ASSERT_EQ(engine::paradox::ReadTableFacts(FixturePath(fixture), facts), engine::paradox::FactsResult::Ok);
        const int blocks = facts.header.usedBlocks;
        if (blocks == 0) continue;
        for (int block : std::set<int>{1, (blocks + 1) / 2, blocks}) {
            SCOPED_TRACE(fixture + " block " + std::to_string(block));
            ScratchFolder folder, out;
            folder.copyFamily(fixture);
            const std::string table = folder.file(TableName(fixture));
            std::vector<Record> expected = ChainRecords(table);
            std::sort(expected.begin(), expected.end());
            testsupport::Damage(table, [&](Bytes& b) { BreakCount(b, block); });
            const Rebuilt r = RebuildInto(table, out);
            ASSERT_EQ(r.outcome, engine::paradox::RebuildOutcome::Done);
            EXPECT_TRUE(EverythingRebuilt(table, r) == expected);
            std::vector<engine::paradox::Finding> log;
            ASSERT_TRUE(engine::paradox::ReadErrorTable(r.targets.log, log));
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].block, uint32_t(block));
            EXPECT_NE(log[0].text.find("os que o cabeçalho deixa para ele"), std::string::npos) << log[0].text;
        }
    }
}

// The log names each block whose records had to be guessed, and how; a
// rebuild with nothing to say writes none.
TEST(Rebuild, TheLogSaysHowEachDamagedBlockWasRead) {
    ScratchFolder folder, out, cleanOut;
    folder.copyFamily("db/ORDERS.DB");
    const std::string table = folder.file("ORDERS.DB");
    ASSERT_EQ(RebuildInto(table, cleanOut).outcome, engine::paradox::RebuildOutcome::Done);
    EXPECT_FALSE(fs::exists(cleanOut.file("Rebuild.DB")));

    testsupport::Damage(table, [](Bytes& b) {
        BreakCount(b, 2);
        BreakCount(b, 5);  // two damaged counts: the header's count covers both
    });
    const Rebuilt r = RebuildInto(table, out);
    ASSERT_EQ(r.outcome, engine::paradox::RebuildOutcome::Done);
    EXPECT_EQ(r.counts.kept, 224u);
    std::vector<engine::paradox::Finding> log;
    ASSERT_TRUE(engine::paradox::ReadErrorTable(r.targets.log, log));
    ASSERT_EQ(log.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].block, i == 0 ? 2u : 5u);
        EXPECT_NE(log[i].text.find("o cabeçalho não confere: 28 registros, até o primeiro vazio"), std::string::npos)
            << log[i].text;
    }
}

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

    // New .DB 18 KiB, side tables 4 KiB each, .PX 4 KiB: 30 KiB written in all
    // (the backup moves the old files, and writes nothing).
    for (uint64_t budget : {0u, 100u, 2048u, 6000u, 12000u, 18000u, 20000u, 22600u, 24000u, 27000u, 30000u, 30700u}) {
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

// The family as it was moves to the backup when both are on one volume; on
// another volume it is copied there, and a copy that fails changes nothing.
TEST(Rebuild, KeepsTheFamilyAsItWasOnAnotherVolumeToo) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system to keep the backup on";
    ScratchFolder folder;
    folder.copyFamily("db/CUSTOMER.DB");  // .DB, .PX, .MB and a secondary index
    const std::string table = folder.file("CUSTOMER.DB");
    const auto before = Snapshot(folder.path());
    const std::string elsewhere =
        "/dev/shm/mendora-backup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    fs::create_directories(elsewhere);
    engine::paradox::RebuildCounts counts;
    const engine::paradox::RebuildTargets targets{elsewhere + "/B.DB", elsewhere + "/K.DB", elsewhere + "/P.DB",
                                                  elsewhere + "/R.DB"};
    engine::paradox::FileWriter::LimitWrites(30000);  // less than the copy of the .MB
    EXPECT_EQ(engine::paradox::RebuildTable(table, targets, nullptr, counts),
              engine::paradox::RebuildOutcome::BackupFailed);
    engine::paradox::FileWriter::LimitWrites(std::nullopt);
    EXPECT_EQ(Snapshot(folder.path()), before);
    EXPECT_TRUE(Snapshot(elsewhere).empty());

    EXPECT_EQ(engine::paradox::RebuildTable(table, targets, nullptr, counts), engine::paradox::RebuildOutcome::Done);
    for (const auto& [name, bytes] : before) {
        const std::string kept = elsewhere + "/B" + name.substr(name.find('.'));
        EXPECT_EQ(testsupport::ReadBytes(kept), bytes) << kept;
    }
    EXPECT_EQ(VerifyLevel(table), 0);
    fs::remove_all(elsewhere);
}

TEST(Rebuild, ReportsProgressRisingToOneHundred) {
    ScratchFolder folder, out;
    folder.copyFamily("areas/ZIPCODES.DB");
    std::vector<unsigned> seen;
    engine::paradox::RebuildCounts counts;
    ASSERT_EQ(engine::paradox::RebuildTable(
                  folder.file("ZIPCODES.DB"), {out.file("B.DB"), out.file("K.DB"), out.file("P.DB"), out.file("R.DB")},
                  [&](unsigned percent) { seen.push_back(percent); }, counts),
              engine::paradox::RebuildOutcome::Done);
    ASSERT_GT(seen.size(), 20u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
