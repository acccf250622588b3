// The rebuild entry points of the table utility as the application calls
// them: counts, the description and its arrays, the rebuild with its progress
// and the places of its backup and side tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/RebuildDescription.h"
#include "engine/TableUtility.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FileWriter.h"

namespace {

using engine::paradox::ReadLE16;
using testsupport::FixturePath;
using testsupport::ScratchFolder;
namespace fs = std::filesystem;
namespace rd = engine::rebuilddesc;

// A description prepared as the application prepares it: counts from the
// count call, arrays allocated for them.
class Description {
public:
    // Fills a zeroed buffer of rd::kSize with the path, the driver and the error table name, then
    // asks for the seven counts. For six of them it writes the count and allocates count·entrySize
    // + 1 bytes of 0xCC. The spare last byte shows an overrun.
    Description(uint16_t session, const std::string& table) {
        bytes_.assign(rd::kSize, 0);
        std::strcpy(reinterpret_cast<char*>(&bytes_[rd::kPath]), table.c_str());
        std::strcpy(reinterpret_cast<char*>(&bytes_[rd::kDriverType]), "PARADOX");
        std::strcpy(reinterpret_cast<char*>(&bytes_[rd::kErrorTable]), "Rebuild.DB");
        // The status is stored rather than asserted, so a test can check a failing count call
        // through countStatus.
        status_ = TUGetCRTblDescCount(session, table.c_str(), &counts_.fields, &counts_.indexes, &counts_.security,
                                      &counts_.validity, &counts_.referential, &counts_.optionalParams,
                                      &counts_.optionalData);
        // The order here fixes array(i): 0 is fields, 1 is indexes, and so on. Optional data gets
        // no array.
        const std::pair<rd::ArrayPlace, uint16_t> arrays[] = {
            {rd::kFields, counts_.fields},           {rd::kIndexes, counts_.indexes},
            {rd::kSecurity, counts_.security},       {rd::kValidity, counts_.validity},
            {rd::kReferential, counts_.referential}, {rd::kOptionalParams, counts_.optionalParams}};
        for (const auto& [place, count] : arrays) {
            engine::paradox::WriteLE16(&bytes_[place.count], count);
            arrays_.emplace_back(size_t(count) * place.entrySize + 1, 0xCC);  // not cleared, as the program leaves it
            // Addresses are written only in a 32-bit build, where a pointer fits the description's
            // 32-bit slot. In a 64-bit build the arrays exist, but the description does not lead
            // to them.
            if constexpr (sizeof(void*) == 4)
                engine::paradox::WriteLE32(&bytes_[place.address], uint32_t(uintptr_t(arrays_.back().data())));
        }
    }
    uint16_t countStatus() const { return status_; }
    const rd::Counts& counts() const { return counts_; }
    uint8_t* data() { return bytes_.data(); }
    const std::vector<uint8_t>& array(size_t i) const { return arrays_[i]; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::vector<uint8_t>> arrays_;
    rd::Counts counts_;
    uint16_t status_;
};

// Each test gets a session whose alias file names its own private folder, where the rebuild
// backups go. TearDown closes the table utility before the session. A test that needs other
// settings ends the session that SetUp started and calls startWith again.
class TableRebuild : public testing::Test {
protected:
    void SetUp() override {
        startWith("");
        ASSERT_EQ(TUInit(&session_), 0);
    }
    void TearDown() override {
        TUExit(session_);
        engine::EndSession();
    }
    // A session whose [Engine] section names the private folder and `settings`.
    void startWith(const std::string& settings) {
        // `settings` follow PrivateDir as more lines of the same [Engine] section, for example
        // "BackupsPerTable=1\n".
        testsupport::UseAliasFile(folder_, "[Engine]\nPrivateDir=" + privateDir_.path() + "\n" + settings);
        // The alias file is written first, so the session started here sees these settings.
        ASSERT_EQ(engine::StartSession("Session1"), engine::kOk);
    }
    uint16_t rebuild(const std::string& table, Description& description) {
        // The backup and side-table names are bare names. The tests find them in a numbered folder
        // per rebuild under the private folder's Reconstrucoes, for example ORDERS-1/Backup.Db.
        return TURebuildTable(session_, table.c_str(), "PARADOX", "Backup.Db", "KEYVIOL.DB", "PROBLEM.DB",
                              description.data());
    }
    // The calls the program makes: count, fill, rebuild.
    uint16_t rebuild(const std::string& table) {
        Description d(session_, table);
        // A failed fill returns its own status, so the caller sees the first step that failed, not
        // the rebuild's.
        if (const uint16_t status = TUFillCRTblDesc(session_, d.data(), table.c_str(), nullptr)) return status;
        return rebuild(table, d);
    }
    std::string rebuildsFolder() const { return privateDir_.file("Reconstrucoes"); }
    // Names in the rebuilds' folder, sorted.
    std::vector<std::string> rebuildsFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(rebuildsFolder()))
            names.push_back(entry.path().filename().string());
        // Sorted because directory_iterator gives no fixed order, and the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // folder_ holds only the alias file; privateDir_ is the folder the engine is told to use,
    // where Reconstrucoes appears.
    ScratchFolder folder_, privateDir_;
    uint16_t session_ = 0;
};

TEST_F(TableRebuild, CountsFollowTheTableAndItsFamily) {
    Description c(session_, FixturePath("joins/C.DB"));
    ASSERT_EQ(c.countStatus(), 0);
    EXPECT_EQ(c.counts().fields, 3);
    // Three indexes: the primary and two secondaries, as the comment lists. The two validity and
    // two referential entries come from C's family too.
    EXPECT_EQ(c.counts().indexes, 3);  // C.PX, C.X02, C.X03
    EXPECT_EQ(c.counts().security, 0);
    EXPECT_EQ(c.counts().validity, 2);
    EXPECT_EQ(c.counts().referential, 2);
    EXPECT_EQ(c.counts().optionalParams + c.counts().optionalData, 0);
    Description encrypted(session_, FixturePath("encrypt/encrypted.db"));
    EXPECT_EQ(encrypted.counts().security, 1);
    uint16_t n = 0;
    // One variable serves every output, since only the status matters: an unknown table gives
    // kTableNotFound.
    EXPECT_EQ(TUGetCRTblDescCount(session_, FixturePath("db/NONE.DB").c_str(), &n, &n, &n, &n, &n, &n, &n),
              engine::kTableNotFound);
    // A null output pointer is rejected even for a table that exists.
    EXPECT_EQ(TUGetCRTblDescCount(session_, FixturePath("db/ORDERS.DB").c_str(), &n, &n, nullptr, &n, &n, &n, &n),
              engine::kInvalidParameter);
}

TEST_F(TableRebuild, FillWritesTheFieldAndIndexEntries) {
    // The entries can be read back only through the 32-bit addresses the constructor writes.
    if constexpr (sizeof(void*) != 4) GTEST_SKIP() << "the description holds 32-bit addresses";
    const std::string table = FixturePath("db/CUSTOMER.DB");
    Description d(session_, table);
    ASSERT_EQ(TUFillCRTblDesc(session_, d.data(), table.c_str(), nullptr), 0);
    const std::vector<uint8_t>& fields = d.array(0);
    const uint8_t* first = &fields[0];
    const uint8_t* second = &fields[rd::kFields.entrySize];
    EXPECT_EQ(ReadLE16(first + rd::field::kNumber), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(first + rd::field::kName), "CustNo");
    EXPECT_EQ(ReadLE16(first + rd::field::kType), 0x16);
    EXPECT_EQ(ReadLE16(first + rd::field::kKey), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(second + rd::field::kName), "FirstName");
    EXPECT_EQ(ReadLE16(second + rd::field::kSizeByte), 51);
    // FirstName starts at offset 4, right after the 4 bytes of CustNo, the key field numbered 1.
    EXPECT_EQ(ReadLE16(second + rd::field::kOffset), 4);
    EXPECT_EQ(ReadLE16(second + rd::field::kKey), 0);
    // The sentinel byte past the last entry must still hold 0xCC.
    EXPECT_EQ(fields.back(), 0xCC) << "wrote past the array";

    const std::vector<uint8_t>& indexes = d.array(1);
    // CUSTOMER has two indexes: its primary CUSTOMER.PX and the secondary CUSTOMER.X06.
    ASSERT_EQ(d.counts().indexes, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(&indexes[rd::index::kFile]), "CUSTOMER.PX");
    const uint8_t* secondary = &indexes[rd::kIndexes.entrySize];
    EXPECT_STREQ(reinterpret_cast<const char*>(secondary + rd::index::kFile), "CUSTOMER.X06");
    EXPECT_EQ(ReadLE16(secondary + rd::index::kKind), 2);
    EXPECT_EQ(ReadLE16(secondary + rd::index::kMaintained), 1);
    EXPECT_EQ(ReadLE16(secondary + rd::index::kFieldNumbers), 6);  // City
}

// Global because the engine calls a plain function pointer, which cannot capture a vector.
std::vector<unsigned> rebuildProgress;

int32_t ENGINE_CALLBACK RecordRebuildProgress(int32_t, intptr_t, void* buffer) {
    const auto* record = static_cast<const uint8_t*>(buffer);
    // Packs the buffer as byte 263 × 1000 plus the 16-bit value at its start. A last report of
    // phase 8 at 100 gives 8100.
    rebuildProgress.push_back(record[263] * 1000u + ReadLE16(record));
    return 0;
}

TEST_F(TableRebuild, RebuildsWithPhaseEightProgressAndKeepsEachBackupApart) {
    // Two tables of the same name in two folders, as in two aliases.
    ScratchFolder first, second;
    first.copyFamily("db/ORDERS.DB");
    second.copyFamily("db/ORDERS.DB");
    std::vector<uint8_t> bytes = testsupport::ReadBytes(second.file("ORDERS.DB"));
    // Copies the first record's 5-byte key over the second record's key (one record, 71 bytes,
    // further on), so only the second copy has a key violation.
    std::copy_n(&bytes[0x800 + 6], 5, &bytes[0x800 + 6 + 71]);  // a repeated key
    testsupport::WriteBytes(second.file("ORDERS.DB"), bytes);

    uint8_t buffer[engine::kProgressRecordSize];
    // The callback is registered only around the first rebuild; it is cleared with nulls after, so
    // the second reports nowhere.
    ASSERT_EQ(engine::RegisterCallback(23, 0, sizeof buffer, buffer, RecordRebuildProgress), engine::kOk);
    rebuildProgress.clear();
    Description d1(session_, first.file("ORDERS.DB"));
    ASSERT_EQ(TUFillCRTblDesc(session_, d1.data(), first.file("ORDERS.DB").c_str(), nullptr), 0);
    ASSERT_EQ(rebuild(first.file("ORDERS.DB"), d1), 0);
    ASSERT_FALSE(rebuildProgress.empty());
    for (unsigned p : rebuildProgress) EXPECT_EQ(p / 1000, engine::kRebuildPhase);
    EXPECT_EQ(rebuildProgress.back(), 8100u);
    engine::RegisterCallback(23, 0, 0, nullptr, nullptr);

    Description d2(session_, second.file("ORDERS.DB"));
    ASSERT_EQ(TUFillCRTblDesc(session_, d2.data(), second.file("ORDERS.DB").c_str(), nullptr), 0);
    ASSERT_EQ(rebuild(second.file("ORDERS.DB"), d2), 0);

    const std::string places = privateDir_.file("Reconstrucoes");
    // The first table was an untouched copy, so its backup must equal the fixture. The second
    // backup must equal the damaged bytes: the family as it was before the rebuild.
    EXPECT_EQ(testsupport::ReadBytes(places + "/ORDERS-1/Backup.Db"),
              testsupport::ReadBytes(FixturePath("db/ORDERS.DB")));
    EXPECT_EQ(testsupport::ReadBytes(places + "/ORDERS-2/Backup.Db"), bytes);
    EXPECT_TRUE(fs::exists(places + "/ORDERS-2/Backup.PX"));
    // A sound table leaves no key-violation table. The damaged one leaves a table holding exactly
    // its one repeated record.
    EXPECT_FALSE(fs::exists(places + "/ORDERS-1/KEYVIOL.DB"));
    EXPECT_EQ(testsupport::ChainRecords(places + "/ORDERS-2/KEYVIOL.DB").size(), 1u);
    EXPECT_EQ(testsupport::VerifyLevel(second.file("ORDERS.DB")), 0);
}

TEST_F(TableRebuild, RefusesWhatItCannotRebuildAndTouchesNothing) {
    ScratchFolder tables;
    tables.copyFamily("db/ORDERS.DB");
    tables.copyFamily("db/CUSTOMER.DB");
    const std::string orders = tables.file("ORDERS.DB");
    Description forCustomer(session_, tables.file("CUSTOMER.DB"));
    // The status is left unchecked: all that matters is that a description filled for CUSTOMER is
    // then offered for ORDERS.
    TUFillCRTblDesc(session_, forCustomer.data(), tables.file("CUSTOMER.DB").c_str(), nullptr);
    EXPECT_EQ(rebuild(orders, forCustomer), engine::kDescriptionMismatch);

    Description d(session_, orders);
    ASSERT_EQ(TUFillCRTblDesc(session_, d.data(), orders.c_str(), nullptr), 0);
    EXPECT_EQ(TURebuildTable(session_, orders.c_str(), "DBASE", "B.DB", "K.DB", "P.DB", d.data()),
              engine::kUnsupportedDriver);
    EXPECT_EQ(TURebuildTable(session_, orders.c_str(), "PARADOX", "", "K.DB", "P.DB", d.data()),
              engine::kInvalidParameter);
    // A backup that would land in the family itself.
    EXPECT_EQ(TURebuildTable(session_, orders.c_str(), "PARADOX", tables.file("orders.db").c_str(), "K.DB", "P.DB",
                             d.data()),
              engine::kInvalidParameter);

    std::vector<uint8_t> broken = testsupport::ReadBytes(orders);
    // `d` was filled before this change, so the rebuild finds the header no longer matching the
    // description.
    broken[0x00] += 1;  // record size: the description cannot be trusted
    testsupport::WriteBytes(orders, broken);
    EXPECT_EQ(rebuild(orders, d), engine::kCannotRebuild);
    // A refused rebuild leaves both the damaged .DB and the untouched .PX as they were.
    EXPECT_EQ(testsupport::ReadBytes(orders), broken);
    EXPECT_EQ(testsupport::ReadBytes(tables.file("ORDERS.PX")), testsupport::ReadBytes(FixturePath("db/ORDERS.PX")));
}

TEST_F(TableRebuild, ThirtyRebuildsOfATableLeaveItsNewestThreeBackupsAndNothingElseOfIt) {
    ScratchFolder tables;
    tables.copyFamily("db/ORDERS.DB");
    tables.copyFamily("db/CUSTOMER.DB");
    // CUSTOMER-1 takes number 1, so the ORDERS backups start at 2 even though ORDERS has none yet.
    ASSERT_EQ(rebuild(tables.file("CUSTOMER.DB")), 0);
    // What the user keeps there is not a backup of ours.
    fs::create_directories(rebuildsFolder() + "/ORDERS-antigo");
    // A plain file named like a backup holds number 7. The runs take 2–6, pass over 7, then take
    // 8–32: thirty in all, and the newest three, 30–32, remain.
    testsupport::WriteBytes(rebuildsFolder() + "/ORDERS-7", {'x'});
    std::vector<uint8_t> beforeLast;
    for (int run = 1; run <= 30; ++run) {
        SCOPED_TRACE(run);
        beforeLast = testsupport::ReadBytes(tables.file("ORDERS.DB"));
        ASSERT_EQ(rebuild(tables.file("ORDERS.DB")), 0);
    }
    // Numbers go on from the highest in use, whatever the table; a name that
    // is taken is passed over.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"CUSTOMER-1", "ORDERS-30", "ORDERS-31", "ORDERS-32",
                                                               "ORDERS-7", "ORDERS-antigo"}));
    // The newest backup is the table exactly as it stood before the thirtieth run.
    EXPECT_EQ(testsupport::ReadBytes(rebuildsFolder() + "/ORDERS-32/Backup.Db"), beforeLast);
    EXPECT_TRUE(fs::exists(rebuildsFolder() + "/ORDERS-32/Backup.PX"));
}

TEST_F(TableRebuild, TheSizeCapRemovesTheOldestBackupsFirstButNeverTheOneJustMade) {
    engine::EndSession();
    // The session SetUp started has no settings, so it is ended and restarted with these.
    startWith("BackupsPerTable=50\nBackupsMaxMB=1\n");
    ScratchFolder tables;
    tables.copyFamily("db/AREACODE.DB");
    tables.copyFamily("areas/ZIPCODES.DB");  // more than a megabyte by itself
    for (int run = 0; run < 3; ++run) ASSERT_EQ(rebuild(tables.file("AREACODE.DB")), 0);
    // Three small AREACODE backups fit under 1 MB together.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"AREACODE-1", "AREACODE-2", "AREACODE-3"}));
    ASSERT_EQ(rebuild(tables.file("ZIPCODES.DB")), 0);
    // The ZIPCODES backup alone exceeds the cap. Every older backup goes, from the oldest, yet it
    // stays because it was just made.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"ZIPCODES-4"}));
    ASSERT_EQ(rebuild(tables.file("AREACODE.DB")), 0);
    // AREACODE-5 pushes out ZIPCODES-4, the oldest, but is itself kept.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"AREACODE-5"}));
}

TEST_F(TableRebuild, AFailedRebuildRemovesNoBackup) {
    engine::EndSession();
    startWith("BackupsPerTable=1\n");
    ScratchFolder tables;
    tables.copyFamily("db/ORDERS.DB");
    ASSERT_EQ(rebuild(tables.file("ORDERS.DB")), 0);
    // With a limit of 0 bytes, no write can succeed. The limit is lifted right after, so later
    // rebuilds write normally.
    engine::paradox::FileWriter::LimitWrites(0);  // the disk is full
    const uint16_t failed = rebuild(tables.file("ORDERS.DB"));
    engine::paradox::FileWriter::LimitWrites(std::nullopt);
    // The rebuilt table is written before the family moves to the backup: a
    // full disk stops it there, with the table as it was.
    EXPECT_EQ(failed, engine::kRebuildNotWritten);
    // With one backup allowed per table, ORDERS-1 still survives the failure. The failed run used
    // number 2 without pruning.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"ORDERS-1", "ORDERS-2"}));
    ASSERT_EQ(rebuild(tables.file("ORDERS.DB")), 0);
    // A rebuild that succeeds prunes to the one newest backup, ORDERS-3.
    EXPECT_EQ(rebuildsFolderNames(), (std::vector<std::string>{"ORDERS-3"}));
}

}  // namespace
