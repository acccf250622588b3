// The local SQL on tables with blank keys of several types, with the
// statements the blank-key purge writes, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/LocalSql.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/FileWriter.h"

namespace {

using testsupport::Record;
using testsupport::ScratchFolder;
namespace fs = std::filesystem;

// Copies at most width bytes of the text and leaves the rest zero. Alpha("", 10) is all zero
// bytes, which the tests count as a null code. Alpha("   ", 10) starts with three spaces, which
// they count as empty text.
Record Alpha(const std::string& text, size_t width) {
    Record r(width, 0);
    std::memcpy(r.data(), text.data(), std::min(text.size(), width));
    return r;
}
// A missing value leaves all width bytes zero, which the statements read as a null integer or
// date. A present value is stored by WriteRecordInt in the field's own encoding.
Record Int(std::optional<int64_t> value, size_t width = 4) {
    Record r(width, 0);
    if (value) engine::paradox::WriteRecordInt(r.data(), width, *value);
    return r;
}
// Lays the double's bits out big-endian, then sets the top bit for zero and positive values and
// inverts every byte for negative ones, so the bytes compare in numeric order. 1.5 (bits 3F F8 00
// …) becomes BF F8 00 …, and -2 (C0 00 …) becomes 3F FF FF …. An empty optional stays all zero, a
// null.
Record Number(std::optional<double> value) {  // stored as the format keeps doubles
    Record r(8, 0);
    if (!value) return r;
    uint64_t bits;
    std::memcpy(&bits, &*value, 8);
    for (int i = 7; i >= 0; --i, bits >>= 8) r[size_t(i)] = uint8_t(bits);
    if (*value >= 0) r[0] |= 0x80;
    else
        for (uint8_t& b : r) b = uint8_t(~b);
    return r;
}
// Concatenates the fields in column order, so each call must list one part per column, each with
// its declared width.
Record Join(std::initializer_list<Record> parts) {
    Record r;
    for (const Record& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
// The empty optional behind every Int(none), giving an all-zero and so null integer or date.
std::optional<int64_t> none;

class LocalSql : public testing::Test {
protected:
    // Every table is written fresh into the scratch folder before each test. ALFA holds a null
    // code and a blanks-only code beside two real ones. NUMERO holds a null ID and a null VALOR.
    // DATA holds a null DIA. dupla holds one empty LOJA and one null NUM.
    void SetUp() override {
        using engine::paradox::NewTable;
        NewTable alfa;
        alfa.columns = {{engine::paradox::kAlpha, 10, "CODIGO"}, {engine::paradox::kAlpha, 20, "NOME"}};
        testsupport::WriteTable(folder_.file("ALFA.DB"), alfa, 1,
                               {Join({Alpha("", 10), Alpha("sem codigo", 20)}),
                                Join({Alpha("   ", 10), Alpha("so brancos", 20)}),
                                Join({Alpha("A1", 10), Alpha("um", 20)}), Join({Alpha("B2", 10), Alpha("dois", 20)})});
        NewTable numero;
        numero.columns = {{engine::paradox::kLong, 4, "ID"}, {engine::paradox::kNumber, 8, "VALOR"}};
        testsupport::WriteTable(folder_.file("NUMERO.DB"), numero, 1,
                               {Join({Int(none), Number(1.5)}), Join({Int(1), Number(-2)}), Join({Int(2), Number({})})});
        NewTable data;
        data.columns = {{engine::paradox::kDate, 4, "DIA"}, {engine::paradox::kAlpha, 5, "NOTA"}};
        testsupport::WriteTable(folder_.file("DATA.DB"), data, 1,
                               {Join({Int(none), Alpha("x", 5)}), Join({Int(730000), Alpha("y", 5)})});
        NewTable dupla;
        dupla.columns = {{engine::paradox::kAlpha, 5, "LOJA"}, {engine::paradox::kLong, 4, "NUM"}, {engine::paradox::kAlpha, 5, "NOTA"}};
        // The lower-case file name lets statements that say DUPLA or dupla show that table lookup
        // ignores case, and lets the delete test check that the rewrite keeps that case.
        testsupport::WriteTable(folder_.file("dupla.db"), dupla, 2,
                               {Join({Alpha("", 5), Int(1), Alpha("a", 5)}), Join({Alpha("X", 5), Int(none), Alpha("b", 5)}),
                                Join({Alpha("X", 5), Int(2), Alpha("c", 5)}), Join({Alpha("Y", 5), Int(3), Alpha("d", 5)})});
    }

    // rows is set to a sentinel first, so a call that never writes it cannot pass as a count of
    // zero. The engine's status is returned unchanged.
    uint16_t run(const std::string& statement, uint32_t& rows) {
        rows = 12345;
        return engine::RunLocalSqlInFolder(folder_.path(), statement.c_str(), &rows);
    }
    // A failing status is reported together with the statement and the last SQL error, but the
    // rows value is still returned, so the caller's own comparison fails too.
    uint32_t count(const std::string& statement) {
        uint32_t rows = 0;
        EXPECT_EQ(run(statement, rows), engine::kOk) << statement << ": " << engine::LastSqlError();
        return rows;
    }
    // Snapshot of every file in the folder, by name and content. Two equal snapshots prove a
    // statement created, changed and removed nothing.
    std::map<std::string, std::vector<uint8_t>> files() const {
        std::map<std::string, std::vector<uint8_t>> all;
        for (const auto& e : fs::directory_iterator(folder_.path()))
            all[e.path().filename().string()] = testsupport::ReadBytes(e.path().string());
        return all;
    }

    ScratchFolder folder_;
};

TEST_F(LocalSql, CountsBlankKeysTellingNullFromEmptyText) {
    // Counts traced from SetUp. In ALFA the null-or-empty purge finds 2 rows while each half finds
    // 1. CODIGO <> '' finds only A1 and B2. VALOR <> 1.5 finds only -2, because the null VALOR
    // matches neither side. Table names match in any case and with a .db suffix.
    const std::pair<const char*, uint32_t> cases[] = {
        {"Select * from ALFA where ((CODIGO is null) or (CODIGO = ''))", 2},
        {"select * from alfa where ((codigo is null))", 1},
        {"SELECT * FROM Alfa.db WHERE (CODIGO = '')", 1},  // blanks only: empty text, not null
        {"select * from ALFA where CODIGO <> ''", 2},       // null is neither equal nor unequal
        {"select * from ALFA where CODIGO = 'A1' or NOME = 'dois'", 2},
        {"select * from ALFA where not (CODIGO is null) and not (CODIGO = 'A1')", 2},
        {"select * from ALFA", 4},
        {"Select * from NUMERO where ((ID is null))", 1},
        {"select * from NUMERO where ID = 2", 1},
        {"select * from NUMERO where VALOR = 1.5", 1},
        {"select * from NUMERO where VALOR <> 1.5", 1},
        {"select * from NUMERO where VALOR = -2", 1},
        {"Select * from DATA where ((DIA is null))", 1},
        {"Select * from DATA where DIA is not null", 1},
        {"Select * from dupla where ((LOJA is null) or (LOJA = ''))", 1},
        {"Select * from DUPLA where ((NUM is null))", 1},
        {"Select * from DUPLA where ((LOJA is null) or (LOJA = '')) or((NUM is null)) ", 2},
    };
    // Each failing case prints its statement, so one wrong count names the query at fault.
    for (const auto& [statement, rows] : cases) EXPECT_EQ(count(statement), rows) << statement;
}

TEST_F(LocalSql, ErrorsSayWhatIsWrongAndChangeNothing) {
    const auto before = files();
    // Comparing an integer or date key with '' is a type mismatch, so the purge statement written
    // for text keys fails on those columns. Only "select *" and "delete" parse; a column list,
    // update, an open parenthesis, an open quote or a trailing "or" are syntax errors.
    const std::pair<const char*, uint16_t> cases[] = {
        {"Select * from NUMERO where ((ID is null) or (ID = ''))", engine::kSqlTypeMismatch},
        {"Select * from DATA where ((DIA is null) or (DIA = ''))", engine::kSqlTypeMismatch},
        {"Delete from DUPLA where ((LOJA is null) or (LOJA = '')) or((NUM is null) or (NUM = '')) ",
         engine::kSqlTypeMismatch},
        {"select * from ALFA where CODIGO = 1", engine::kSqlTypeMismatch},
        {"select * from NADA where X is null", engine::kSqlUnknownTable},
        {"select * from ALFA where CODIGOS is null", engine::kSqlUnknownField},
        {"select * from ALFA where (CODIGO is null", engine::kSqlSyntax},
        {"select CODIGO from ALFA", engine::kSqlSyntax},
        {"update ALFA set CODIGO = 'x'", engine::kSqlSyntax},
        {"select * from ALFA where CODIGO = 'aberto", engine::kSqlSyntax},
        {"select * from ALFA where CODIGO is null or", engine::kSqlSyntax},
    };
    for (const auto& [statement, status] : cases) {
        uint32_t rows = 0;
        EXPECT_EQ(run(statement, rows), status) << statement;
        // Every failure must leave a message, whatever its status.
        EXPECT_FALSE(engine::LastSqlError().empty());
    }
    uint32_t rows = 0;
    // A mismatch message must name the offending field, and an unknown-field message must name the
    // field as written.
    run("Select * from NUMERO where (ID = '')", rows);
    EXPECT_NE(engine::LastSqlError().find("ID"), std::string::npos) << engine::LastSqlError();
    run("select * from ALFA where CODIGOS is null", rows);
    EXPECT_NE(engine::LastSqlError().find("CODIGOS"), std::string::npos);
    // No failing statement, the delete among them, may touch any file.
    EXPECT_EQ(files(), before);
}

TEST_F(LocalSql, DeleteRemovesTheBlankKeysAndLeavesASoundTable) {
    // Before the purge the verifier rates ALFA at level 1 for its blank keys. After it, ALFA is at
    // level 0 with only the two real records left, in their old order.
    EXPECT_EQ(testsupport::VerifyLevel(folder_.file("ALFA.DB")), 1) << "a blank key shows";
    EXPECT_EQ(count("Delete from ALFA where ((CODIGO is null) or (CODIGO = '')) "), 2u);
    EXPECT_EQ(testsupport::VerifyLevel(folder_.file("ALFA.DB")), 0);
    EXPECT_EQ(testsupport::ChainRecords(folder_.file("ALFA.DB")),
              (std::vector<Record>{Join({Alpha("A1", 10), Alpha("um", 20)}), Join({Alpha("B2", 10), Alpha("dois", 20)})}));

    // Two rows go: the one with an empty LOJA and the one with a null NUM.
    EXPECT_EQ(count("Delete from DUPLA where ((LOJA is null) or (LOJA = '')) or((NUM is null)) "), 2u);
    EXPECT_EQ(testsupport::ChainRecords(folder_.file("dupla.db")).size(), 2u);
    EXPECT_EQ(testsupport::VerifyLevel(folder_.file("dupla.db")), 0);
    EXPECT_TRUE(fs::exists(folder_.file("dupla.px"))) << "the index keeps the table's case";

    EXPECT_EQ(count("Delete from NUMERO where ID is null"), 1u);
    EXPECT_EQ(testsupport::VerifyLevel(folder_.file("NUMERO.DB")), 0);
    // A second purge that matches nothing must report 0 rows and leave every file byte for byte as
    // it was.
    const auto before = files();
    EXPECT_EQ(count("Delete from NUMERO where ID is null"), 0u);
    EXPECT_EQ(files(), before) << "nothing to delete: nothing written";
}

TEST_F(LocalSql, DeleteKeepsSecondaryIndexesCurrent) {
    ScratchFolder tables;
    // The statement runs on a copy in a scratch folder, so the fixture itself is never rewritten.
    tables.copyFamily("db/CUSTOMER.DB");
    uint32_t rows = 0;
    ASSERT_EQ(engine::RunLocalSqlInFolder(tables.path(), "delete from customer where City = 'Los Gatos'", &rows),
              engine::kOk);
    // Six rows match. The secondary index file X06 must then hold 14 records, showing it was
    // rewritten along with the table.
    EXPECT_EQ(rows, 6u);
    EXPECT_EQ(testsupport::VerifyLevel(tables.file("CUSTOMER.DB")), 0);
    EXPECT_EQ(testsupport::ChainRecords(tables.file("CUSTOMER.X06")).size(), 14u);
}

// An encrypted table is read without its password and rewritten with its
// own key, as the purge needs.
TEST_F(LocalSql, WorksOnAnEncryptedTable) {
    ScratchFolder tables;
    tables.copyFamily("encrypt/encrypted.db");
    const std::string table = tables.file("encrypted.db");
    uint32_t rows = 0;
    // Neither the select nor the delete is given a password.
    ASSERT_EQ(engine::RunLocalSqlInFolder(tables.path(), "select * from encrypted where Text = 'Value 2'", &rows),
              engine::kOk)
        << engine::LastSqlError();
    EXPECT_EQ(rows, 1u);
    ASSERT_EQ(engine::RunLocalSqlInFolder(tables.path(), "delete from encrypted where Text = 'Value 2'", &rows),
              engine::kOk);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(testsupport::ChainRecords(table).size(), 3u);
    EXPECT_EQ(testsupport::VerifyLevel(table), 0);
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(table);
    const std::string text = "Value 1";
    // Had the rewrite dropped the encryption, the text of a remaining record would be readable in
    // the file.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()), bytes.end()) << "written in the clear";
}

TEST_F(LocalSql, DeleteIsAllOrNothing) {
    const auto before = files();
    uint32_t rows = 0;
    // Each budget cuts the writer off at a different point of the rewrite. Every time, the delete
    // must report kSqlNotWritten and the folder must match the snapshot, so a partial rewrite
    // never remains.
    for (uint64_t budget : {0u, 1000u, 3000u, 6000u}) {
        engine::paradox::FileWriter::LimitWrites(budget);
        EXPECT_EQ(run("Delete from ALFA where CODIGO is null", rows), engine::kSqlNotWritten) << budget;
        // The limit is lifted before the next round, so the next call and later tests write
        // freely.
        engine::paradox::FileWriter::LimitWrites(std::nullopt);
        EXPECT_EQ(files(), before) << budget;
    }
    // A broken chain: the rows past the break cannot be judged, so none go.
    std::vector<uint8_t> bytes = testsupport::ReadBytes(folder_.file("ALFA.DB"));
    engine::paradox::WriteLE16(&bytes[0x800], 9);
    testsupport::WriteBytes(folder_.file("ALFA.DB"), bytes);
    // The snapshot is taken after the damage, so the check is that the delete refuses to run
    // rather than writing anything.
    const auto damaged = files();
    EXPECT_EQ(run("Delete from ALFA where CODIGO is null", rows), engine::kSqlTableDamaged);
    EXPECT_EQ(files(), damaged);
}

TEST_F(LocalSql, RunsOnAnAliasByName) {
    // DADOS points at the test folder. SERVIDOR has a Type other than a desktop one.
    const std::string config = "[Alias DADOS]\nPath=" + folder_.path() + "\n[Alias SERVIDOR]\nType=INTRBASE\nPath=x\n";
    ScratchFolder configFolder;
    testsupport::UseAliasFile(configFolder, config);
    // The alias calls run inside a started session, which is closed at the end.
    ASSERT_EQ(engine::StartSession("Session1"), engine::kOk);
    uint32_t rows = 0;
    // The lower-case "dados" finds the alias DADOS.
    EXPECT_EQ(engine::RunLocalSql("dados", "Select * from ALFA where ((CODIGO is null) or (CODIGO = ''))", &rows),
              engine::kOk);
    EXPECT_EQ(rows, 2u);
    // An alias that exists but is not a desktop alias has its own status, distinct from an unknown
    // alias.
    EXPECT_EQ(engine::RunLocalSql("SERVIDOR", "select * from ALFA", &rows), engine::kAliasNotDesktop);
    EXPECT_EQ(engine::RunLocalSql("NADA", "select * from ALFA", &rows), engine::kAliasNotFound);
    engine::EndSession();
}

}  // namespace
