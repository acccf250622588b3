// The engine against pxlib, an independent reader and writer of the format:
// facts and field lists of the real tables, the level of tables pxlib writes,
// and the error table as pxlib reads it.
#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>  // a C header without its own linkage block
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "PxlibTable.h"
#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/TableUtility.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/ErrorTable.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/TableWriter.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableFacts.h"
#include "engine/paradox/Verifier.h"

namespace {

using testsupport::FixturePath;

// An open pxlib document over a read-only stream.
class PxlibReader {
public:
    // Opens the file read-only and hands the stream to pxlib. open_ is true only when both steps
    // succeed, and nothing throws, so callers must check open() before using doc().
    explicit PxlibReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), doc_(PX_new()) {
        open_ = file_ && PX_open_fp(doc_, file_) == 0;
    }
    // The document is closed only if it opened and is always deleted. The stream is closed last,
    // after pxlib is done with it.
    ~PxlibReader() {
        if (open_) PX_close(doc_);
        PX_delete(doc_);
        if (file_) std::fclose(file_);
    }
    bool open() const { return open_; }
    pxdoc_t* doc() const { return doc_; }

private:
    FILE* file_;
    pxdoc_t* doc_;
    // Set in the constructor body, once both handles exist.
    bool open_;
};

// Reads one little-endian 16-bit property at offset in the buffer that TUFillCURProps fills.
uint16_t Prop(const uint8_t* record, unsigned offset) { return engine::paradox::ReadLE16(record + offset); }

TEST(PxlibOracle, FactsAndFieldListsOfTheRealTablesAgree) {
    uint16_t session = 0;
    ASSERT_EQ(TUInit(&session), 0);
    int compared = 0;
    for (const std::string& table : testsupport::RealTables()) {
        SCOPED_TRACE(table);
        const std::string path = FixturePath(table);
        uint8_t props[kTableProps];
        ASSERT_EQ(TUFillCURProps(session, path.c_str(), props), 0);
        engine::paradox::TableFacts facts;
        ASSERT_EQ(engine::paradox::ReadTableFacts(path, facts), engine::paradox::FactsResult::Ok);
        PxlibReader px(path);
        // Tables pxlib cannot open are skipped. The count checked below keeps those skips from
        // hollowing out the test.
        if (!px.open()) continue;
        ++compared;
        const pxhead_t* head = px.doc()->px_head;
        using namespace engine::tableprops;
        EXPECT_EQ(Prop(props, kFields), head->px_numfields);
        EXPECT_EQ(Prop(props, kRecordSize), head->px_recordsize);
        // px_maxtablesize counts KiB, so 2 must read as 2048.
        EXPECT_EQ(Prop(props, kBlockSize), head->px_maxtablesize * 1024);
        // pxlib's file version maps to our level by tens, for example 70 to 7 and 40 to 4. The one
        // exception is 35, which counts as level 3.
        EXPECT_EQ(Prop(props, kTableLevel), head->px_fileversion == 35 ? 3 : head->px_fileversion / 10);
        // Below version 40 no code page is compared, since a level 3 table records none.
        if (head->px_fileversion >= 40) EXPECT_EQ(Prop(props, kCodePage), head->px_doscodepage);
        // The counts must match before the loop indexes both field lists by the same position.
        ASSERT_EQ(facts.header.fields.size(), size_t(head->px_numfields));
        for (int i = 0; i < head->px_numfields; ++i) {
            const pxfield_t& theirs = head->px_fields[i];
            const engine::paradox::Field& ours = facts.header.fields[size_t(i)];
            EXPECT_EQ(ours.name, theirs.px_fname);
            EXPECT_EQ(ours.type, uint8_t(theirs.px_ftype));
            EXPECT_EQ(ours.width, unsigned(theirs.px_flen));
        }
    }
    // More than 40 compared tables means most real tables actually went through pxlib.
    EXPECT_GT(compared, 40);
    TUExit(session);
}

// Facts pxlib does not read: indexes, checks and restructure version of a
// table with secondary indexes and referential integrity, read off its files.
TEST(PxlibOracle, FamilyFactsOfATableWithChecksAndIndexes) {
    uint16_t session = 0;
    ASSERT_EQ(TUInit(&session), 0);
    uint8_t props[kTableProps];
    ASSERT_EQ(TUFillCURProps(session, FixturePath("joins/C.DB").c_str(), props), 0);
    using namespace engine::tableprops;
    EXPECT_EQ(Prop(props, kIndexes), 3);            // C.PX, C.X02, C.X03
    EXPECT_EQ(Prop(props, kValidityChecks), 2);     // C.VAL byte 2
    EXPECT_EQ(Prop(props, kReferentialChecks), 2);  // "Reference A" and "Reference B"
    EXPECT_EQ(Prop(props, kRestructureVersion), 2); // C.DB 0x2E, also C.VAL byte 0
    EXPECT_EQ(Prop(props, kAuxPasswords), 0);
    // AREACODE is checked as a level 3 table: code page 0 and 1 KiB blocks.
    ASSERT_EQ(TUFillCURProps(session, FixturePath("areas/AREACODE.DB").c_str(), props), 0);
    EXPECT_EQ(Prop(props, kTableLevel), 3);
    EXPECT_EQ(Prop(props, kCodePage), 0);  // level 3 records none
    EXPECT_EQ(Prop(props, kBlockSize), 1024);
    TUExit(session);
}

// Real tables that are not at level 0, each for a fault of that file.
const std::map<std::string, std::pair<int, std::string>> kKnownFaults = {
    // Keyed (file type 0) but shipped without its STATES.PX.
    {"areas/STATES.DB", {1, "sem arquivo de índice primário"}},
};

// Every real table must verify to completion. One without an entry in kKnownFaults must be at
// level 0, and its first kept finding is shown if not. A listed table must be at exactly its
// level, with a single finding containing the expected text.
TEST(PxlibOracle, RealTablesVerifyAtLevelZeroUnlessTheyHaveAKnownFault) {
    for (const std::string& table : testsupport::RealTables()) {
        SCOPED_TRACE(table);
        engine::paradox::Findings findings;
        ASSERT_EQ(engine::paradox::VerifyTable(FixturePath(table), nullptr, findings), engine::paradox::VerifyOutcome::Done);
        const auto known = kKnownFaults.find(table);
        if (known == kKnownFaults.end()) {
            EXPECT_EQ(findings.level(), 0) << (findings.kept().empty() ? "" : findings.kept()[0].text);
            continue;
        }
        EXPECT_EQ(findings.level(), known->second.first);
        ASSERT_EQ(findings.kept().size(), 1u);
        EXPECT_NE(findings.kept()[0].text.find(known->second.second), std::string::npos) << findings.kept()[0].text;
    }
}

// One case of a pxlib-written table. name labels the test, layout goes to WritePxlibTable, and
// indexLevels is the byte expected at 0x20 of T.PX for keyed layouts.
struct Written {
    const char* name;
    testsupport::PxlibTableLayout layout;
    int indexLevels;
};

class PxlibWrittenTable : public testing::TestWithParam<Written> {};

TEST_P(PxlibWrittenTable, VerifiesAtLevelZero) {
    testsupport::ScratchFolder folder;
    const Written& w = GetParam();
    testsupport::WritePxlibTable(folder.path(), "T", w.layout);
    engine::paradox::Findings findings;
    ASSERT_EQ(engine::paradox::VerifyTable(folder.file("T.DB"), nullptr, findings), engine::paradox::VerifyOutcome::Done);
    EXPECT_EQ(findings.level(), 0) << (findings.kept().empty() ? "" : findings.kept()[0].text);
    engine::paradox::TableFacts facts;
    ASSERT_EQ(engine::paradox::ReadTableFacts(folder.file("T.DB"), facts), engine::paradox::FactsResult::Ok);
    EXPECT_EQ(facts.tableLevel, w.layout.level);
    EXPECT_EQ(facts.codePage, w.layout.codePage);
    EXPECT_EQ(facts.header.numRecords, uint32_t(w.layout.records));
    // A blockSizeKb of 0 leaves pxlib's own block size, so only a size the layout sets is
    // compared.
    if (w.layout.blockSizeKb) EXPECT_EQ(facts.blockSize, w.layout.blockSizeKb * 1024);
    // Unkeyed layouts have no .PX, so their indexLevels of 0 is never checked.
    if (w.layout.keyed) EXPECT_EQ(testsupport::ReadBytes(folder.file("T.PX"))[0x20], w.indexLevels);
}

// KeyedEmpty, with no records, expects 0 index levels. KeyedTwoLevelIndex, with 6000 records in 1
// KiB blocks, expects 2.
const Written kWritten[] = {
    {"KeyedLevel7", {true, 7, 0, 1252, 500}, 1},
    {"KeyedLevel5Cp850", {true, 5, 2, 850, 300}, 1},
    {"UnkeyedLevel7Block1K", {false, 7, 1, 1252, 200}, 0},
    {"UnkeyedLevel5Block4K", {false, 5, 4, 437, 1000}, 0},
    {"KeyedEmpty", {true, 7, 0, 1252, 0}, 0},
    {"KeyedTwoLevelIndex", {true, 7, 1, 1252, 6000}, 2},
};

// The lambda names each instance after its case, so a failure reads KeyedLevel7 rather than a bare
// position.
INSTANTIATE_TEST_SUITE_P(Kinds, PxlibWrittenTable, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

TEST(PxlibOracle, ReadsTheErrorTableWeWrite) {
    testsupport::ScratchFolder folder;
    engine::paradox::Findings findings;
    // Finding i is added with i and i*10. The loop below expects them back as block i and number
    // i*10, in insertion order.
    for (uint32_t i = 1; i <= 40; ++i)  // more than one block
        findings.add(1, "dados", i, i * 10, "problema número " + std::to_string(i));
    ASSERT_TRUE(engine::paradox::WriteErrorTable(folder.file("VERIFY.DB"), findings));

    PxlibReader px(folder.file("VERIFY.DB"));
    ASSERT_TRUE(px.open());
    ASSERT_EQ(PX_get_num_records(px.doc()), 40);
    ASSERT_EQ(PX_get_num_fields(px.doc()), 4);
    EXPECT_STREQ(PX_get_field(px.doc(), 0)->px_fname, "Check");
    EXPECT_STREQ(PX_get_field(px.doc(), 3)->px_fname, "Description");
    // The buffer takes pxlib's record size, so the offsets below are read from a full record.
    std::vector<char> record(size_t(PX_get_recordsize(px.doc())));
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(PX_get_record(px.doc(), i, record.data()), nullptr);
        long block = 0, number = 0;
        char* text = nullptr;
        // The two longs sit at bytes 30 and 34 and the 120-wide text at 38, so the fields before
        // them fill bytes 0 to 29.
        ASSERT_GT(PX_get_data_long(px.doc(), &record[30], 4, &block), 0);
        ASSERT_GT(PX_get_data_long(px.doc(), &record[34], 4, &number), 0);
        ASSERT_GT(PX_get_data_alpha(px.doc(), &record[38], 120, &text), 0);
        EXPECT_EQ(block, i + 1);
        EXPECT_EQ(number, (i + 1) * 10);
        EXPECT_EQ(std::string(text), "problema número " + std::to_string(i + 1));
        // The text was allocated by pxlib and goes back through the document's own free function.
        px.doc()->free(px.doc(), text);
    }
    engine::paradox::Findings ours;
    // Our own verifier must also accept the error table at level 0.
    EXPECT_EQ(engine::paradox::VerifyTable(folder.file("VERIFY.DB"), nullptr, ours), engine::paradox::VerifyOutcome::Done);
    EXPECT_EQ(ours.level(), 0);
}

class KeyedTableWeWrite : public testing::TestWithParam<int> {};

// Keyed tables from our writer, with one to three index levels, read back by
// pxlib record by record and through their .PX, and verified at level 0.
TEST_P(KeyedTableWeWrite, ReadsBackThroughPxlibAndVerifies) {
    // Ids are i*3, so the appends arrive in key order, and position i must hold id (i+1)*3. With 1
    // KiB blocks, 2000 records fill ceil(2000/29) = 69 blocks, which one index block of 101
    // entries lists. 400000 records fill 13794 blocks, which need 137 index blocks, and those need
    // 2 more above them.
    const int records = GetParam();
    testsupport::ScratchFolder folder;
    engine::paradox::NewTable table;
    table.columns = {{engine::paradox::kLong, 4, "Id"}, {engine::paradox::kAlpha, 30, "Name"}};
    // The first column, Id, is the key.
    table.keyFields = 1;
    table.blockSizeCode = 1;
    engine::paradox::TableWriter writer;
    ASSERT_TRUE(writer.create(folder.file("K.DB"), table));
    std::vector<uint8_t> record(writer.recordSize());
    for (int i = 1; i <= records; ++i) {
        std::fill(record.begin(), record.end(), 0);
        engine::paradox::WriteRecordInt(&record[0], 4, i * 3);
        // The 30-byte bound keeps the name and its terminator inside the Name field.
        std::snprintf(reinterpret_cast<char*>(&record[4]), 30, "linha %d", i);
        ASSERT_TRUE(writer.append(record.data()));
    }
    ASSERT_TRUE(writer.finish());

    engine::paradox::Findings findings;
    ASSERT_EQ(engine::paradox::VerifyTable(folder.file("K.DB"), nullptr, findings), engine::paradox::VerifyOutcome::Done);
    EXPECT_EQ(findings.level(), 0) << (findings.kept().empty() ? "" : findings.kept()[0].text);

    PxlibReader db(folder.file("K.DB"));
    ASSERT_TRUE(db.open());
    ASSERT_EQ(PX_get_num_records(db.doc()), records);
    std::vector<char> data(size_t(PX_get_recordsize(db.doc())));
    // Spot-checks the first, middle and last positions; with 2000 records, position 1000 must hold
    // 3003.
    for (int i : {0, records / 2, records - 1}) {
        ASSERT_NE(PX_get_record(db.doc(), i, data.data()), nullptr);
        long id = 0;
        ASSERT_GT(PX_get_data_long(db.doc(), &data[0], 4, &id), 0);
        EXPECT_EQ(id, (i + 1) * 3);
    }
    PxlibReader px(folder.file("K.PX"));
    ASSERT_TRUE(px.open());
    // A return of 0 means pxlib read the .PX that our writer built.
    EXPECT_EQ(PX_read_primary_index(px.doc()), 0);
}

// 1 KiB blocks: 29 records and 101 index entries a block.
INSTANTIATE_TEST_SUITE_P(Sizes, KeyedTableWeWrite, testing::Values(1, 2000, 400000));

// What pxlib reads of a table: its records, and whether the .PX (when
// given) agrees with the table.
struct PxlibView {
    std::vector<testsupport::Record> records;
    // Stays false when no index is given.
    bool indexAccepted = false;
};

// Reading stops at the first record pxlib cannot return, so a failure shows up as fewer records
// than the table holds.
PxlibView ReadWithPxlib(const std::string& table, const std::string& index) {
    PxlibView view;
    PxlibReader px(table);
    EXPECT_TRUE(px.open()) << table;
    if (!px.open()) return view;
    std::vector<char> record(size_t(PX_get_recordsize(px.doc())));
    for (int i = 0; i < PX_get_num_records(px.doc()); ++i) {
        if (!PX_get_record(px.doc(), i, record.data())) break;
        view.records.emplace_back(record.begin(), record.end());
    }
    if (!index.empty()) {
        PxlibReader pindex(index);
        // The index counts as accepted only if pxlib opens the .PX, reads it and attaches it to
        // the table document; any negative return fails it.
        view.indexAccepted = pindex.open() && PX_read_primary_index(pindex.doc()) >= 0 &&
                             PX_add_primary_index(px.doc(), pindex.doc()) >= 0;
    }
    return view;
}

// Rebuilds the table in place. The four side tables go to a scratch folder, and pxlib then reads
// the result.
void ExpectPxlibReadsTheRebuild(const std::string& folder, const std::string& name, bool keyed) {
    testsupport::ScratchFolder out;
    const std::string table = folder + "/" + name;
    // Counted before the rebuild, so kept, key-violation and problem records must add back up to
    // it.
    const size_t before = testsupport::ChainRecords(table).size();
    engine::paradox::RebuildCounts counts;
    ASSERT_EQ(engine::paradox::RebuildTable(
                  table, {out.file("B.DB"), out.file("K.DB"), out.file("P.DB"), out.file("R.DB")}, nullptr, counts),
              engine::paradox::RebuildOutcome::Done);
    std::string index;
    // Any file in the folder with a .PX extension, in any case, is taken as the index; if there
    // are several, the last one listed wins.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (engine::paradox::SameName(entry.path().extension().string(), ".PX")) index = entry.path().string();
    // Unkeyed tables pass an empty index, so pxlib is not asked to read an index for them.
    const PxlibView view = ReadWithPxlib(table, keyed ? index : "");
    EXPECT_TRUE(view.records == testsupport::ChainRecords(table)) << "pxlib reads other records than we wrote";
    EXPECT_TRUE(view.records == testsupport::InKeyOrder(table, view.records)) << "not in key order";
    EXPECT_EQ(view.records.size() + counts.keyViolations + counts.problems, before);
    if (keyed) {
        EXPECT_TRUE(view.indexAccepted) << "pxlib refuses the rebuilt index";
    }
}

TEST(PxlibOracle, ReadsEveryRebuiltRealTable) {
    for (const std::string& fixture : testsupport::RealTables()) {
        SCOPED_TRACE(fixture);
        testsupport::ScratchFolder folder;
        folder.copyFamily(fixture);
        engine::paradox::TableFacts facts;
        ASSERT_EQ(engine::paradox::ReadTableFacts(FixturePath(fixture), facts), engine::paradox::FactsResult::Ok);
        // The file name is the part after the first '/'. A keyed table with no records is passed
        // as unkeyed, so its index is not offered to pxlib.
        ExpectPxlibReadsTheRebuild(folder.path(), fixture.substr(fixture.find('/') + 1),
                                   facts.header.fileType == engine::paradox::kKeyedTable && facts.header.numRecords > 0);
    }
}

// A table pxlib wrote, shuffled and given a repeated key, comes back sorted
// with a two-level index that pxlib accepts.
TEST(PxlibOracle, ReadsARebuiltTwoLevelIndex) {
    testsupport::ScratchFolder folder;
    testsupport::WritePxlibTable(folder.path(), "T", {true, 7, 1, 1252, 6000});
    std::vector<uint8_t> bytes = testsupport::ReadBytes(folder.file("T.DB"));
    // 37 is the record size of the pxlib layout (4+20+8+4+1). 100*1024 skips 100 one-KiB blocks,
    // and 37*3 skips three records within that block.
    const size_t first = 0x800 + 6, other = 0x800 + 100 * 1024 + 6 + 37 * 3;  // two records 100 blocks apart
    // Swapping all 37 bytes exchanges two whole records, putting both out of key order.
    for (size_t i = 0; i < 37; ++i) std::swap(bytes[first + i], bytes[other + i]);
    // The first 4 bytes, the Id, of the record now at first are copied into the record after it,
    // giving a repeated key.
    std::copy_n(&bytes[first], 4, &bytes[first + 37]);  // the second record takes the first one's key
    testsupport::WriteBytes(folder.file("T.DB"), bytes);
    ExpectPxlibReadsTheRebuild(folder.path(), "T.DB", true);
    // The rebuild drops the repeat, going from 6000 to 5999 records, and the index needs two
    // levels.
    EXPECT_EQ(testsupport::ReadBytes(folder.file("T.PX"))[0x20], 2);
    EXPECT_EQ(testsupport::ChainRecords(folder.file("T.DB")).size(), 5999u);
}

// An encrypted keyed table that pxlib wrote with a password, with two
// records out of order and a repeated key: we read it without the password,
// verify it, and rebuild it encrypted with the same key, key-violation table
// included, so that pxlib reads all of it back.
TEST(PxlibOracle, RebuildsAnEncryptedTableThatStaysEncrypted) {
    testsupport::ScratchFolder folder, out;
    testsupport::PxlibTableLayout layout{true, 7, 1, 1252, 3000};
    layout.password = "farmacia";
    // Ids 10 and 11 trade places, putting them out of order, and record 2000 gets id 1999,
    // repeating a key.
    layout.idOf = [](int i) { return i == 10 ? 11 : i == 11 ? 10 : i == 2000 ? 1999 : i; };
    testsupport::WritePxlibTable(folder.path(), "T", layout);
    const std::string table = folder.file("T.DB");
    const std::vector<uint8_t> written = testsupport::ReadBytes(table);
    // These four header bytes are the key the rebuild must keep; all zeros would mean pxlib did
    // not encrypt.
    const std::vector<uint8_t> key(&written[0x5C], &written[0x60]);
    ASSERT_NE(key, std::vector<uint8_t>(4, 0)) << "pxlib wrote a plain table";
    EXPECT_EQ(testsupport::VerifyLevel(table), 1);  // key order and the repeated key, nothing else
    const std::vector<testsupport::Record> before = testsupport::ChainRecords(table);
    // Our password-free reading of the chain must equal pxlib's reading of the same table.
    ASSERT_EQ(ReadWithPxlib(table, "").records, before) << "we read other records than pxlib";

    engine::paradox::RebuildCounts counts;
    const engine::paradox::RebuildTargets targets{out.file("B.DB"), out.file("K.DB"), out.file("P.DB"),
                                                  out.file("R.DB")};
    ASSERT_EQ(engine::paradox::RebuildTable(table, targets, nullptr, counts), engine::paradox::RebuildOutcome::Done);
    // Of 3000 records, the repeated key goes to the key-violation table and 2999 stay.
    EXPECT_EQ(counts.kept, 2999u);
    EXPECT_EQ(counts.keyViolations, 1u);
    EXPECT_EQ(testsupport::VerifyLevel(table), 0);
    const std::vector<uint8_t> rebuilt = testsupport::ReadBytes(table);
    // The same four header bytes must come back after the rebuild.
    EXPECT_EQ(std::vector<uint8_t>(&rebuilt[0x5C], &rebuilt[0x60]), key);
    const PxlibView view = ReadWithPxlib(table, folder.file("T.PX"));
    EXPECT_EQ(view.records, testsupport::ChainRecords(table));
    EXPECT_EQ(view.records, testsupport::InKeyOrder(table, view.records));
    EXPECT_TRUE(view.indexAccepted);
    // The key-violation table holds exactly the one record dropped.
    EXPECT_EQ(ReadWithPxlib(targets.keyViolations, "").records.size(), 1u);
    // The rebuilt blocks are enciphered: no record's text shows in the file.
    const std::string name = "name " + std::to_string(5 * 7 % 1000);
    EXPECT_EQ(std::search(rebuilt.begin(), rebuilt.end(), name.begin(), name.end()), rebuilt.end());
}

}  // namespace
