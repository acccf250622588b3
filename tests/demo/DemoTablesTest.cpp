// The demo's tables as pxlib and the administrators' pxutil see them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "PxlibDocument.h"
#include "engine/AliasConfig.h"
#include "engine/paradox/FieldType.h"
#include "tools/demo/DemoWriter.h"
#include "tools/demo/RecordBuilder.h"
#include "tests/support/Files.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using demo::Damage;
using demo::WrittenTable;
using testsupport::PxlibDocument;

// One demo for the whole suite: writing it takes a moment.
class DemoTables : public testing::Test {
protected:
    // Writes the demo once into a scratch folder before the suite's first test. Every TEST_F in
    // the suite then reads the same written tables through written() and table().
    static void SetUpTestSuite() {
        root_ = new testsupport::ScratchFolder;
        written_ = new std::vector<WrittenTable>(demo::WriteDemo(root_->path()));
    }
    // Frees the table list before the folder, in the reverse order of their creation.
    static void TearDownTestSuite() {
        delete written_;
        delete root_;
    }
    static const std::vector<WrittenTable>& written() { return *written_; }
    // Looks up a written table by file name. No match would dereference end(), so callers must
    // pass a file name the demo writes.
    static const WrittenTable& table(const std::string& fileName) {
        return *std::find_if(written_->begin(), written_->end(),
                             [&](const WrittenTable& w) { return w.table.fileName == fileName; });
    }

private:
    static inline testsupport::ScratchFolder* root_ = nullptr;
    static inline std::vector<WrittenTable>* written_ = nullptr;
};

// Damages that leave the block chain and the header's count as written, so
// that pxlib can walk every record.
bool ChainIntact(Damage damage) {
    // Tests that read every record skip any damage not listed here, such as CyclicChain and
    // RecordCountOff.
    return damage == Damage::None || damage == Damage::LeftOpen || damage == Damage::StaleIndex ||
           damage == Damage::MissingIndex || damage == Damage::KeysOutOfOrder || damage == Damage::DuplicateKey;
}

TEST_F(DemoTables, EveryTableOpensInPxlibWithItsFieldsKeyAndRecordCount) {
    ASSERT_EQ(written().size(), demo::DemoTables().size());
    for (const WrittenTable& w : written()) {
        // Only cyclic chains are skipped here. Other damaged tables still open, so their fields
        // and header can be checked.
        if (w.table.damage == Damage::CyclicChain) continue;  // pxlib walks a cyclic chain forever
        SCOPED_TRACE(w.path);
        PxlibDocument px(w.path);
        ASSERT_TRUE(px.open());
        const auto& columns = w.table.layout.columns;
        ASSERT_EQ(PX_get_num_fields(px.doc()), int(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            const pxfield_t* field = PX_get_field(px.doc(), int(i));
            EXPECT_EQ(field->px_fname, columns[i].name);
            EXPECT_EQ(field->px_ftype, char(columns[i].type));
            // Compares each width with the engine's FieldWidth for that type and size byte, so the
            // writer and pxlib agree on every field's byte length.
            EXPECT_EQ(unsigned(field->px_flen), engine::paradox::FieldWidth(columns[i].type, columns[i].sizeByte));
        }
        EXPECT_EQ(px.head().px_primarykeyfields, w.table.layout.keyFields);
        // RecordCountOff tables carry a header count one above the records written, so the
        // expected count adds 1 for them.
        const unsigned expected = w.records + (w.table.damage == Damage::RecordCountOff ? 1 : 0);
        EXPECT_EQ(PX_get_num_records(px.doc()), int(expected));
    }
}

TEST_F(DemoTables, RowsWithABlankKeyAreThereAsIntended) {
    int checked = 0;
    for (const WrittenTable& w : written()) {
        // Only tables whose chain pxlib can walk are read record by record.
        if (!ChainIntact(w.table.damage)) continue;
        SCOPED_TRACE(w.path);
        PxlibDocument px(w.path);
        ASSERT_TRUE(px.open());
        unsigned blank = 0;
        for (int i = 0; i < int(w.records); ++i) {
            const std::vector<char> record = px.record(i);
            ASSERT_FALSE(record.empty()) << "record " << i;
            bool anyBlank = false;
            // A row counts once when any of its key fields is all zero bytes across its pxlib
            // width. For example, a two-field key with only the second field blank still adds 1.
            for (int k = 0; k < w.table.layout.keyFields; ++k) {
                const auto* value = record.data() + px.offset(k);
                anyBlank |= std::all_of(value, value + PX_get_field(px.doc(), k)->px_flen, [](char c) { return c == 0; });
            }
            blank += anyBlank;
        }
        EXPECT_EQ(blank, w.table.blankKeyRows);
        ++checked;
    }
    // Sets a lower bound on how many chain-intact tables were actually read.
    EXPECT_GE(checked, 15);
}

TEST_F(DemoTables, PxutilVerifiesEachTableAtItsIntendedLevel) {
    for (const WrittenTable& w : written()) {
        SCOPED_TRACE(w.path);
        // Runs pxutil verify on every table, damaged ones included. Its exit status must equal the
        // table's verifyLevel.
        const std::string command = std::string(MENDORA_PXUTIL) + " verify '" + w.path + "' 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        const int status = pclose(out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), w.table.verifyLevel) << text;
        // rfind at position 0 checks that the output begins with "level N\n", for example "level
        // 2\n" when verifyLevel is 2.
        EXPECT_EQ(text.rfind("level " + std::to_string(w.table.verifyLevel) + "\n", 0), 0u) << text;
    }
}

// The demo is there to show every case the batch pass meets.
TEST_F(DemoTables, CoverEveryCaseThePassMeets) {
    // These collect what the whole demo spans: verify levels, server states, file versions, key
    // widths, field types and per-alias table counts.
    std::set<int> levels;
    std::set<demo::ServerTable> server;
    std::set<uint8_t> types, versions;
    std::set<int> keyShapes;  // key fields, 0 for unkeyed
    bool blankOneFieldKey = false, blankTwoFieldKey = false, blankNonTextKey = false;
    std::map<std::string, int> perAlias;
    for (const WrittenTable& w : written()) {
        const auto& layout = w.table.layout;
        levels.insert(w.table.verifyLevel);
        server.insert(w.table.server);
        versions.insert(layout.fileVersion);
        keyShapes.insert(layout.keyFields);
        for (const auto& column : layout.columns) types.insert(column.type);
        if (w.table.blankKeyRows) {
            blankOneFieldKey |= layout.keyFields == 1;
            blankTwoFieldKey |= layout.keyFields == 2;
            // A blank key counts as non-text when the first column, which is the first key field,
            // is not Alpha.
            blankNonTextKey |= layout.columns[0].type != engine::paradox::kAlpha;
        }
        ++perAlias[w.table.alias];
    }
    // The levels must be exactly this set, which leaves level 3 out.
    EXPECT_EQ(levels, (std::set<int>{0, 1, 2, 4}));
    EXPECT_EQ(server.size(), 3u);
    EXPECT_EQ(versions.size(), 3u);
    EXPECT_EQ(keyShapes, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(types.size(), 10u);
    EXPECT_TRUE(blankOneFieldKey && blankTwoFieldKey && blankNonTextKey);
    EXPECT_EQ(perAlias.size(), 3u);
    // Each of the three aliases needs at least five tables.
    for (const auto& [alias, count] : perAlias) EXPECT_GE(count, 5) << alias;
}

TEST_F(DemoTables, ValuesReadBackThroughPxlib) {
    {
        // Field indices follow the layout. offset sums the widths of the earlier fields, so raw
        // record bytes can be handed to pxlib's typed getters.
        PxlibDocument px(table("CONVENIOS.DB").path);  // level 4: Alpha, Number, Money, Short, Date
        ASSERT_TRUE(px.open());
        std::vector<char> r = px.record(0);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(px.alpha(r, 0), "0001");
        EXPECT_EQ(px.alpha(r, 1), demo::ToCodePage1252("SINDICATO DOS COMERCIÁRIOS"));
        double value = 0;
        ASSERT_GT(PX_get_data_double(px.doc(), r.data() + px.offset(2), 8, &value), 0);
        // Columns 2 and 3 are both read as 8-byte doubles.
        EXPECT_EQ(value, 10.0);
        ASSERT_GT(PX_get_data_double(px.doc(), r.data() + px.offset(3), 8, &value), 0);
        EXPECT_EQ(value, 500.0);
        short day = 0;
        ASSERT_GT(PX_get_data_short(px.doc(), r.data() + px.offset(4), 2, &day), 0);
        EXPECT_EQ(day, 20);
        long date = 0;
        ASSERT_GT(PX_get_data_long(px.doc(), r.data() + px.offset(5), 4, &date), 0);
        EXPECT_EQ(date, demo::DayNumber({2021, 1, 1}));
        // DayNumber counts days so that the first of January of year 1 is day 1, and the stored
        // date field matches that numbering.
        EXPECT_EQ(demo::DayNumber({1, 1, 1}), 1);
    }
    {
        PxlibDocument px(table("FERIADOS.DB").path);  // the blank date sorts first
        ASSERT_TRUE(px.open());
        // Record 0 is the row with a blank date key, which sorts before the first dated row; its
        // second field still holds text.
        std::vector<char> blank = px.record(0), first = px.record(1);
        ASSERT_FALSE(blank.empty() || first.empty());
        EXPECT_EQ(px.alpha(blank, 1), demo::ToCodePage1252("Aniversário da cidade"));
        long date = 0;
        // The date is the first field, at offset 0, so the record's start is passed directly.
        ASSERT_GT(PX_get_data_long(px.doc(), first.data(), 4, &date), 0);
        EXPECT_EQ(date, demo::DayNumber({2026, 1, 1}));
        char logical = 0;
        ASSERT_GT(PX_get_data_byte(px.doc(), first.data() + px.offset(2), 1, &logical), 0);
        EXPECT_EQ(logical, 1);
    }
    {
        PxlibDocument px(table("CAIXA.DB").path);  // unkeyed: Date, Time, ..., Money in written order
        ASSERT_TRUE(px.open());
        std::vector<char> r = px.record(0);
        ASSERT_FALSE(r.empty());
        long milliseconds = 0;
        ASSERT_GT(PX_get_data_long(px.doc(), r.data() + px.offset(1), 4, &milliseconds), 0);
        // The Time field holds milliseconds, so this window of 25200000 up to 28800000 puts the
        // first entry between 7:00 and 8:00.
        EXPECT_GE(milliseconds, 7 * 3600000L);
        EXPECT_LT(milliseconds, 8 * 3600000L);
        EXPECT_EQ(px.alpha(r, 6), "ABERTURA DE CAIXA - TROCO");
    }
}

// Maps each regular file's path, relative to root, to its bytes. Directories are skipped, so two
// trees compare equal on file names and contents alone.
std::map<std::string, std::vector<uint8_t>> FilesBelow(const std::string& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).string()] = testsupport::ReadBytes(entry.path().string());
    }
    return files;
}

TEST(DemoOutput, IsTheSameBytesEveryTime) {
    testsupport::ScratchFolder first, second;
    demo::WriteDemo(first.path());
    demo::WriteDemo(second.path());
    const auto a = FilesBelow(first.path()), b = FilesBelow(second.path());
    // The demo writes more files than tables, since aliases.ini is written beside them.
    EXPECT_GT(a.size(), demo::DemoTables().size());
    // Whole-map equality requires the same relative paths and identical bytes, so any timestamp or
    // random value in the output would fail here.
    EXPECT_TRUE(a == b);
}

TEST(DemoOutput, AliasFileGivesTheEngineTheThreeFolders) {
    testsupport::ScratchFolder root;
    // The second argument is the folder the alias paths name. The files themselves still land
    // under root.
    demo::WriteDemo(root.path(), "D:\\FARMACIA");
    const auto config = engine::ParseAliasConfig(testsupport::ReadText(root.file("aliases.ini")));
    ASSERT_TRUE(config.has_value());
    // Three STANDARD aliases point at folders under the given folder; the fourth points at the
    // server database.
    ASSERT_EQ(config->aliases.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"ORVENTA", "DADOS"}, {"ORVDADOS", "ORVDADOS"}, {"ORVINTER", "INTER"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(config->aliases[i].name, expected[i].first);
        EXPECT_EQ(config->aliases[i].path, std::string("D:\\FARMACIA\\") + expected[i].second);
        EXPECT_EQ(config->aliases[i].driverType, "STANDARD");
        // Each alias folder must hold files the demo wrote.
        EXPECT_FALSE(fs::is_empty(fs::path(root.path()) / expected[i].second));
    }
    EXPECT_NE(config->aliases[3].driverType, "STANDARD");  // the server's, never opened as tables
    EXPECT_EQ(config->aliases[3].path, "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD");
    // privateDir is TEMP under the same given folder.
    EXPECT_EQ(config->privateDir, "D:\\FARMACIA\\TEMP");
}

TEST(DemoOutput, NeverWritesOverAFolderThatHoldsFiles) {
    testsupport::ScratchFolder root;
    // A file already sitting in one of the demo's target folders must make the whole write refuse.
    const fs::path own = fs::path(root.path()) / "INTER" / "PEDIDOS.DB";
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "the pharmacy's own table";
    EXPECT_THROW(demo::WriteDemo(root.path()), std::runtime_error);
    // The throw comes before anything is written: DADOS, another target folder, is never created,
    // and the existing file keeps its content.
    EXPECT_FALSE(fs::exists(fs::path(root.path()) / "DADOS"));
    EXPECT_EQ(testsupport::ReadText(own.string()), "the pharmacy's own table");
}

}  // namespace
