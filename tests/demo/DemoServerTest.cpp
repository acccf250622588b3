// The demo's server database, loaded into a real Firebird server, declares
// the primary keys of the demo's tables (whose files pxlib finds keyed as
// their layouts say: DemoTablesTest).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/AsciiCase.h"
#include "tests/support/FirebirdServer.h"
#include "tools/demo/DemoCatalogue.h"
#include "tools/demo/ServerSchema.h"

namespace fs = std::filesystem;

namespace {

// Strips leading and trailing blanks, tabs, CR and LF. An all-blank line gives an empty string, so
// Query can drop it.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Lines of the result of `sql`, run by Firebird's own isql against the
// demo's server over the loopback network.
std::vector<std::string> Query(const std::string& sql) {
    // The server's port, password and database are read from the folder named by
    // MENDORA_DEMO_FIREBIRD. The script is written into that same folder, and each call overwrites
    // query.sql.
    const testsupport::FirebirdServer server = testsupport::ReadFirebirdServer(MENDORA_DEMO_FIREBIRD);
    const fs::path script = fs::path(MENDORA_DEMO_FIREBIRD) / "query.sql";
    // SET HEADING OFF keeps column titles out of the output, so every non-blank line is a row
    // value.
    std::ofstream(script) << "SET HEADING OFF;\n" << sql << ";\n";
    const std::string command = "isql-fb -q -b -user SYSDBA -password " + server.password + " '127.0.0.1/" +
                                std::to_string(server.port) + ":" + server.database + "' -i '" + script.string() +
                                "' 2>&1";
    // stderr is redirected into the pipe, so an isql error arrives as output lines and as a
    // nonzero pclose status, which is reported together with the command.
    FILE* out = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char buffer[1024];
    while (out && std::fgets(buffer, sizeof buffer, out))
        if (!Trim(buffer).empty()) lines.push_back(Trim(buffer));
    // The pclose status must be zero. When popen failed, -1 makes this expectation fail, and the
    // empty lines are still returned.
    EXPECT_EQ(out ? pclose(out) : -1, 0) << command;
    return lines;
}

TEST(DemoServer, CatalogueDeclaresTheKeysTheTablesCarry) {
    // Because the query orders by field position, each relation's value is its key columns joined
    // by single blanks in key order; key fields A then B give "A B".
    std::map<std::string, std::string> declared;  // relation -> key fields, in key order
    for (const std::string& line : Query(
             "SELECT TRIM(C.RDB$RELATION_NAME) || ' ' || TRIM(S.RDB$FIELD_NAME) "
             "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
             "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION")) {
        std::istringstream words(line);
        std::string relation, field;
        words >> relation >> field;
        declared[relation] += (declared[relation].empty() ? "" : " ") + field;
    }
    std::set<std::string> relations;
    // RDB$SYSTEM_FLAG = 0 keeps only user relations, so this set says whether a demo table exists
    // on the server at all.
    for (const std::string& line : Query("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"))
        relations.insert(line);

    int keyed = 0;
    for (const demo::DemoTable& table : demo::DemoTables()) {
        const std::string relation = demo::RelationName(table.fileName);
        SCOPED_TRACE(relation);
        // A table marked Missing must be absent from the server; every other server state requires
        // the relation to exist.
        EXPECT_EQ(relations.count(relation), table.server == demo::ServerTable::Missing ? 0u : 1u);
        if (table.server != demo::ServerTable::WithPrimaryKey) {
            EXPECT_EQ(declared.count(relation), 0u);
            continue;
        }
        std::string key;
        // The expected key is the first keyFields column names, upper-cased and joined by blanks,
        // to match the catalogue's upper-case field names.
        for (size_t k = 0; k < table.layout.keyFields; ++k) key += (k ? " " : "") + base::UpperAscii(table.layout.columns[k].name);
        EXPECT_FALSE(key.empty());
        EXPECT_EQ(declared[relation], key);
        ++keyed;
    }
    // Sets a lower bound on the tables checked with a declared key, so a catalogue that declares
    // keys on too few tables fails here.
    EXPECT_GE(keyed, 12);
}

// The program asks the catalogue this, byte for byte, for each table.
TEST(DemoServer, TheProgramsKeyQueryAnswersForALowerCaseTableName) {
    // The lower-case name goes through UpperAscii before it enters the query, because the
    // catalogue matches the relation name as stored.
    const std::string name = "receitas";
    const auto rows = Query(
        " SELECT RDB$FIELD_NAME CAMPO FROM RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS S  WHERE "
        "C.RDB$RELATION_NAME = '" + base::UpperAscii(name) + "' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND S.RDB$INDEX_NAME = "
        "C.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION");
    // That table's one key column comes back as a single trimmed row.
    EXPECT_EQ(rows, (std::vector<std::string>{"NUMERO"}));
}

}  // namespace
