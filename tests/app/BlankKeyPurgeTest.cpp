// The blank-key purge end to end: the catalogue of a real server on
// 127.0.0.1, desktop tables on an alias, and the tables read back afterwards.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableRecords.h"
#include "app/DataModule1.h"
#include "app/MainForm.h"
#include "app/ServerConnectionSetup.h"
#include "engine/Engine.h"
#include "engine/EngineError.h"
#include "engine/EngineStatus.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "sqlclient/SqlError.h"
#include "rtl/Application.h"
#include "rtl/Exceptions.h"
#include "tests/support/FirebirdServer.h"

namespace {

using testsupport::Record;
using testsupport::ScratchFolder;
using Value = std::optional<std::string>;  // empty: a blank field

// The exact line, CRLF included, that a failed purge leaves in the main form's memo. Tests compare
// log() with one or more copies of it.
constexpr const char* kLogLine = "Erro ao tentar limpar linhas em branco!\r\n";

// The server database string of the test server, under the Windows path
// the program asks for.
std::string TestServerDatabase() {
    // Builds "host/port:path" with the test server's port. The path matches the one
    // ConfigureServerConnection("") produces, so only the address differs from the program's
    // default.
    return "127.0.0.1/" + std::to_string(testsupport::ReadFirebirdServer(MENDORA_PURGE_SERVER).port) +
           ":C:\\ORVENTA\\DADOS\\ORVENTA.BD";
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    // Binding with port 0 lets the system pick a free loopback port. The port is read back and the
    // socket closed, so nothing listens there and a connection attempt fails instead of reaching a
    // server.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    return ntohs(address.sin_port);
}

// A record of the table from field values: text for Alpha fields, digits
// for Long ones.
Record Row(const engine::paradox::NewTable& table, const std::vector<Value>& values) {
    Record record;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        // Long fields take 4 bytes whatever sizeByte says, and Alpha fields take sizeByte bytes. A
        // blank value (empty optional) leaves the field all zeros. Text is zero-filled or cut to
        // the width: "P1" in the 10-byte CODIGO becomes 'P', '1' and 8 zeros.
        const size_t width = column.type == engine::paradox::kLong ? 4 : column.sizeByte;
        Record field(width, 0);
        if (values[i] && column.type == engine::paradox::kLong)
            engine::paradox::WriteRecordInt(field.data(), width, std::stoll(*values[i]));
        else if (values[i])
            std::memcpy(field.data(), values[i]->data(), std::min(values[i]->size(), width));
        record.insert(record.end(), field.begin(), field.end());
    }
    return record;
}

engine::paradox::NewTable Columns(std::vector<engine::paradox::NewTable::Column> columns) {
    engine::paradox::NewTable table;
    table.columns = std::move(columns);
    return table;
}

// Local table layouts. SetUp fills them with rows whose key fields are partly blank, next to
// complete rows, against the matching relations on the test server.
const engine::paradox::NewTable kProdutos = Columns({{engine::paradox::kAlpha, 10, "CODIGO"}, {engine::paradox::kAlpha, 30, "DESCRICAO"}});
const engine::paradox::NewTable kClientes =
    Columns({{engine::paradox::kAlpha, 4, "LOJA"}, {engine::paradox::kAlpha, 6, "CODIGO"}, {engine::paradox::kAlpha, 20, "NOME"}});
const engine::paradox::NewTable kItens = Columns({{engine::paradox::kAlpha, 6, "CODPROD"}, {engine::paradox::kLong, 4, "QTD"}});
const engine::paradox::NewTable kVendas = Columns({{engine::paradox::kLong, 4, "NUMERO"}, {engine::paradox::kAlpha, 4, "ITEM"}});
const engine::paradox::NewTable kCodigoNome = Columns({{engine::paradox::kAlpha, 6, "CODIGO"}, {engine::paradox::kAlpha, 20, "NOME"}});
const engine::paradox::NewTable kTrama = Columns({{engine::paradox::kAlpha, 4, "A"}});

class BlankKeyPurge : public testing::Test {
protected:
    // The purge and the queries reach the form and the data module through the globals
    // app::MainForm and app::DM1, so the suite creates both once. TearDownTestSuite deletes them
    // in reverse order and clears the pointers.
    static void SetUpTestSuite() {
        rtl::App().initialize();
        app::MainForm = new app::TMainForm();
        app::DM1 = new app::TDM1();
    }
    static void TearDownTestSuite() {
        delete app::DM1;
        app::DM1 = nullptr;
        delete app::MainForm;
        app::MainForm = nullptr;
    }

    // Every table is rewritten before each test, so no test sees another's deletions.
    void SetUp() override {
        // The code of three blanks counts as blank too: after the purge only P1 and P2 remain.
        write("PRODUTOS.DB", kProdutos, {{Value(), "sem codigo"}, {"   ", "so brancos"}, {"P1", "Dipirona"},
                                         {"P2", "Paracetamol"}});
        write("clientes.db", kClientes, {{Value(), "000001", "sem loja"}, {"01", Value(), "sem codigo"},
                                         {"01", "000002", "Drogaria"}, {"02", "000003", "Farmacia"}});
        write("ITENS.DB", kItens, {{Value(), "7"}, {"X1", "3"}});
        write("VENDAS.DB", kVendas, {{Value(), "A"}, {"1", Value()}, {"1", "B"}, {"2", "C"}});
        write("FORNECEDORES.DB", kCodigoNome, {{"F1", "Laboratorio"}, {"F2", "Distribuidora"}});
        write("OBSERVACOES.DB", kCodigoNome, {{Value(), "sem chave no servidor"}, {"O1", "nota"}});
        write("AUSENTE.DB", kCodigoNome, {{Value(), "so aqui"}, {"Z1", "nota"}});
        write("CAIXA.DB", kCodigoNome, {{Value(), "sem codigo"}, {"C1", "abertura"}});
        write("TRAMA.DB", kTrama, {{Value()}, {"x"}, {"zz"}});

        // Points alias ORVENTA at the scratch folder before the session starts, so the engine
        // finds the tables written above.
        const std::string config = "[Alias ORVENTA]\nPath=" + tables_.path() + "\n";
        testsupport::UseAliasFile(configFolder_, config);
        ASSERT_EQ(engine::StartSession("Session1"), engine::kOk);

        // Sets the program's default connection without connecting, then swaps in the test
        // server's address.
        app::ConfigureServerConnection("");
        app::DM1->SQLConnection1.Params.SetValue("DataBase", TestServerDatabase());
        app::MainForm->qry1.DatabaseName = "ORVENTA";
        // Cleared so that log() shows only the lines of the running test.
        app::MainForm->Memo1->clear();
    }
    void TearDown() override {
        // Closed so that no test inherits an open connection from the one before.
        app::DM1->SQLConnection1.Close();
        engine::EndSession();
    }

    void write(const std::string& name, const engine::paradox::NewTable& table, const std::vector<std::vector<Value>>& rows) {
        std::vector<Record> records;
        for (const auto& row : rows) records.push_back(Row(table, row));
        testsupport::WriteTable(tables_.file(name), table, 1, records);
    }
    // rows compares records with Row's output. bytes compares whole files, for tables that must
    // stay untouched.
    std::vector<Record> rows(const std::string& name) { return testsupport::ChainRecords(tables_.file(name)); }
    std::vector<uint8_t> bytes(const std::string& name) { return testsupport::ReadBytes(tables_.file(name)); }
    std::string log() { return app::MainForm->Memo1->text(); }

    ScratchFolder tables_;
    ScratchFolder configFolder_;
};

// Key field names come back blank-padded to the column width and in key order: CLIENTES' LOJA and
// CODIGO, then ITENS' "COD PROD". The connection opens only when the query opens. Field lookup
// ignores case, since "campo" finds the column CAMPO.
TEST_F(BlankKeyPurge, CatalogueQueryGivesPaddedKeyNamesInKeyOrder) {
    app::SqlServerQuery& query = app::DM1->SQLQuery1;
    query.SQL =
        "SELECT S.RDB$FIELD_NAME CAMPO FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON "
        "S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE C.RDB$RELATION_NAME IN ('CLIENTES', 'ITENS') AND "
        "C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION";
    EXPECT_FALSE(app::DM1->SQLConnection1.Connected()) << "configuring does not connect";
    query.Open();
    EXPECT_TRUE(app::DM1->SQLConnection1.Connected());
    std::vector<std::string> names;
    for (query.First(); !query.Eof(); query.Next()) names.push_back(query.FieldByName("campo").AsString());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].substr(0, 5), "LOJA ");
    EXPECT_EQ(names[1].substr(0, 7), "CODIGO ");
    EXPECT_EQ(names[2].substr(0, 9), "COD PROD ");
    // Everything after "LOJA" is blanks.
    EXPECT_EQ(names[0].find_first_not_of(' ', 4), std::string::npos) << "blanks pad the name";

    // After reading to Eof, First goes back to the first row.
    query.First();  // the query runs again from its first row
    EXPECT_EQ(query.FieldByName("CAMPO").AsString(), names[0]);
    EXPECT_THROW(query.FieldByName("NOME"), sqlclient::ESQLError);
    query.Close();
    EXPECT_TRUE(query.Eof());

    // An unknown relation throws and leaves the query inactive. Open refuses a statement without a
    // result set. The COUNT shows the server's PRODUTOS has no rows here.
    query.SQL = "SELECT X FROM NADA";
    EXPECT_THROW(query.Open(), sqlclient::ESQLError);
    EXPECT_FALSE(query.Active());
    query.SQL = "DELETE FROM PRODUTOS";
    EXPECT_THROW(query.Open(), sqlclient::ESQLError) << "a statement without rows is not run";
    query.SQL = "SELECT COUNT(*) FROM PRODUTOS";
    query.Open();
    EXPECT_EQ(query.FieldByName("COUNT").AsString(), "0");
    app::DM1->SQLConnection1.Close();
    EXPECT_FALSE(query.Active()) << "closing the connection closes its queries";
}

TEST_F(BlankKeyPurge, DeletesTheRowsWhereAnyKeyFieldIsBlank) {
    // Blank rows go from the server-keyed tables. The lower-case file name clientes.db still finds
    // the relation CLIENTES.
    app::MainForm->PurgeBlankKeyRows("PRODUTOS.DB");
    EXPECT_EQ(rows("PRODUTOS.DB"), (std::vector<Record>{Row(kProdutos, {"P1", "Dipirona"}),
                                                        Row(kProdutos, {"P2", "Paracetamol"})}));
    app::MainForm->PurgeBlankKeyRows("clientes.db");
    EXPECT_EQ(rows("clientes.db"), (std::vector<Record>{Row(kClientes, {"01", "000002", "Drogaria"}),
                                                        Row(kClientes, {"02", "000003", "Farmacia"})}));
    // The catalogue names the key "COD PROD"; the table's field is CODPROD.
    app::MainForm->PurgeBlankKeyRows("ITENS.DB");
    EXPECT_EQ(rows("ITENS.DB"), (std::vector<Record>{Row(kItens, {"X1", "3"})}));
    // Level 0 from VerifyLevel after each purge.
    for (const char* table : {"PRODUTOS.DB", "clientes.db", "ITENS.DB"})
        EXPECT_EQ(testsupport::VerifyLevel(tables_.file(table)), 0) << table;
    EXPECT_EQ(log(), "");
}

TEST_F(BlankKeyPurge, AKeyFieldThatCannotBeComparedWithEmptyTextTakesNoPart) {
    app::MainForm->PurgeBlankKeyRows("VENDAS.DB");
    // The row with a blank Long NUMERO stays and the row with a blank ITEM goes, so only the Alpha
    // key field decides.
    EXPECT_EQ(rows("VENDAS.DB"), (std::vector<Record>{Row(kVendas, {Value(), "A"}), Row(kVendas, {"1", "B"}),
                                                      Row(kVendas, {"2", "C"})}));
    EXPECT_EQ(log(), "");
}

TEST_F(BlankKeyPurge, TablesWithoutAUsableKeyOnTheServerAreUntouched) {
    // No key, no relation of that name, no blank keys, and a key name that
    // is not a plain field name.
    for (const char* table : {"OBSERVACOES.DB", "AUSENTE.DB", "FORNECEDORES.DB", "TRAMA.DB"}) {
        // Byte-for-byte comparison, so even an unchanged rewrite of the table would fail.
        const std::vector<uint8_t> before = bytes(table);
        app::MainForm->PurgeBlankKeyRows(table);
        EXPECT_EQ(bytes(table), before) << table;
    }
    EXPECT_EQ(log(), "");
}

TEST_F(BlankKeyPurge, AFailedDeleteIsLoggedAndTheTableKept) {
    // Block 1 points to a block past the end: the blank row is found, but
    // the rows past the break cannot be judged, so the delete is refused.
    std::vector<uint8_t> damaged = bytes("CAIXA.DB");
    engine::paradox::WriteLE16(&damaged[engine::paradox::ReadLE16(&damaged[2])], 9);
    testsupport::WriteBytes(tables_.file("CAIXA.DB"), damaged);
    app::MainForm->PurgeBlankKeyRows("CAIXA.DB");
    // The damaged table is left byte-identical, and exactly one log line records the failure.
    EXPECT_EQ(bytes("CAIXA.DB"), damaged);
    EXPECT_EQ(log(), kLogLine);

    // Another program writing to the index: the rows can be counted, but the
    // table cannot be replaced.
    const std::vector<uint8_t> table = bytes("PRODUTOS.DB"), index = bytes("PRODUTOS.PX");
    // The handle keeps PRODUTOS.PX open for writing while sharing read and write, so the purge can
    // read the rows but cannot replace the files.
    const HANDLE writer = CreateFileA(tables_.file("PRODUTOS.PX").c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    app::MainForm->PurgeBlankKeyRows("PRODUTOS.DB");
    CloseHandle(writer);
    EXPECT_EQ(bytes("PRODUTOS.DB"), table);
    EXPECT_EQ(bytes("PRODUTOS.PX"), index);
    // One log line per failed call, so this makes two.
    EXPECT_EQ(log(), std::string(kLogLine) + kLogLine);

    app::MainForm->PurgeBlankKeyRows("PRODUTOS.DB");
    // The successful retry adds no log line.
    EXPECT_EQ(rows("PRODUTOS.DB").size(), 2u) << "once the writer is gone the purge works";
    EXPECT_EQ(log(), std::string(kLogLine) + kLogLine);
}

TEST_F(BlankKeyPurge, AServerThatIsDownMeansNoPurgeAndNoError) {
    // The DataBase now names a loopback port with no listener.
    app::DM1->SQLConnection1.Params.SetValue("DataBase",
                                             "127.0.0.1/" + std::to_string(ClosedPort()) + ":C:\\ORVENTA\\DADOS\\ORVENTA.BD");
    const std::vector<uint8_t> produtos = bytes("PRODUTOS.DB");
    const std::vector<uint8_t> clientes = bytes("clientes.db");
    const auto start = std::chrono::steady_clock::now();
    app::MainForm->PurgeBlankKeyRows("PRODUTOS.DB");
    app::MainForm->PurgeBlankKeyRows("clientes.db");
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The time for two purges without a server goes into the test report. No assertion is made on
    // it.
    RecordProperty("two_tables_without_server_ms", static_cast<int>(elapsed));
    EXPECT_EQ(bytes("PRODUTOS.DB"), produtos);
    EXPECT_EQ(bytes("clientes.db"), clientes);
    // An unreachable server is not logged as a failed delete.
    EXPECT_EQ(log(), "");

    // Each table tries again: the server back, the purge works.
    app::DM1->SQLConnection1.Params.SetValue("DataBase", TestServerDatabase());
    app::MainForm->PurgeBlankKeyRows("PRODUTOS.DB");
    EXPECT_EQ(rows("PRODUTOS.DB").size(), 2u);
}

TEST_F(BlankKeyPurge, LocalQueryRaisesTheEnginesErrorAndOpensOnlyQueries) {
    // The local query runs on the engine through alias ORVENTA. Its errors carry an engine status
    // instead of ESQLError.
    app::LocalSqlQuery& query = app::MainForm->qry1;
    const std::vector<uint8_t> before = bytes("PRODUTOS.DB");
    query.SQL = "Delete from PRODUTOS where CODIGO is null";
    try {
        query.Open();
        ADD_FAILURE() << "a DELETE opened as a query";
    } catch (const engine::EEngineError& error) {
        // Open refuses a DELETE with kSqlSyntax, and the file stays unchanged.
        EXPECT_EQ(error.status(), engine::kSqlSyntax);
    }
    EXPECT_EQ(bytes("PRODUTOS.DB"), before);

    query.SQL = "Select * from NADA where CODIGO is null";
    try {
        query.Open();
        ADD_FAILURE() << "an unknown table opened";
    } catch (const engine::EEngineError& error) {
        EXPECT_EQ(error.status(), engine::kSqlUnknownTable);
        // The engine text names the missing table.
        EXPECT_NE(error.engineText().find("NADA"), std::string::npos) << error.engineText();
    }
    EXPECT_FALSE(query.Active());

    query.SQL = "Select * from PRODUTOS where ((CODIGO is null) or (CODIGO = ''))";
    query.Open();
    // Two rows match: the null code and the code of three blanks.
    EXPECT_EQ(query.RecordCount(), 2u);
    query.Close();
    // Close resets RecordCount to 0.
    EXPECT_EQ(query.RecordCount(), 0u);
    query.SQL = "Delete from PRODUTOS where ((CODIGO is null) or (CODIGO = '')) ";
    // ExecSQL runs the DELETE that Open refused, even with a trailing blank.
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 2u);
    // An alias that is not configured makes ExecSQL throw.
    query.DatabaseName = "OUTRO";
    EXPECT_THROW(query.ExecSQL(), engine::EEngineError);
}

}  // namespace
