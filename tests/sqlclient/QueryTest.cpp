/*
 * Runs queries through the client and checks the results as text. It covers column description
 * under different connection character sets, fetches that span several batches, a description of
 * 600 columns, conversion of other types to text, the round trip of single-byte text, and commit
 * and rollback as seen from another attachment. Each query either runs through QueryTexts in its
 * own transaction or through an explicit transaction and statement.
 */
#include <gtest/gtest.h>

#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlError.h"
#include "sqlclient/SqlStatement.h"
#include "sqlclient/SqlTransaction.h"
#include "tests/sqlclient/TestServers.h"

using namespace sqlclient;
using namespace testsupport;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Lists the primary key columns of a table, in key order, from the system tables. The table name
// is pasted into the SQL as a literal.
std::string KeyQuery(const std::string& table) {
    return " SELECT RDB$FIELD_NAME CAMPO FROM RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS S  WHERE "
           "C.RDB$RELATION_NAME = '" + table + "' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
           " AND S.RDB$INDEX_NAME = C.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION";
}

// nameLength is the byte length the column description must report under that connection character
// set.
struct CharsetCase {
    const char* name;
    const char* characterSet;
    int16_t nameLength;
};

class PrimaryKeyQuery : public testing::TestWithParam<CharsetCase> {};

// The key fields come in key order, padded with blanks to the column's byte
// length, which the connection's character set decides.
TEST_P(PrimaryKeyQuery, ListsKeyFieldsPaddedToTheDescribedLength) {
    SqlConnectionSettings settings = TestServer("default");
    // An empty string leaves the connection character set unset.
    settings.characterSet = GetParam().characterSet;
    SqlConnection connection;
    connection.open(settings);
    SqlTransaction transaction(connection);
    SqlStatement statement(connection);
    statement.prepare(transaction, KeyQuery("CLIENTES"));
    ASSERT_EQ(statement.columns().size(), 1u);
    EXPECT_EQ(statement.columns()[0].type, SQL_TEXT);
    EXPECT_EQ(statement.columns()[0].length, GetParam().nameLength);
    statement.execute(transaction);
    std::vector<std::string> names;
    while (statement.fetch()) {
        // The alias CAMPO is found from lowercase "campo".
        std::string name = statement.text("campo");
        EXPECT_EQ(name.size(), static_cast<size_t>(GetParam().nameLength));
        // Cuts the trailing blanks. A name made only of blanks gives npos + 1, which is 0, and so
        // becomes an empty string.
        names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ID_EMPRESA", "CODIGO"}));

    // SEM_CHAVE has no primary key, so the query returns no rows. Fetching again after the end
    // stays false.
    statement.prepare(transaction, KeyQuery("SEM_CHAVE"));
    statement.execute(transaction);
    EXPECT_FALSE(statement.fetch());
    EXPECT_FALSE(statement.fetch());
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, PrimaryKeyQuery,
                         testing::Values(CharsetCase{"Unset", "", 93}, CharsetCase{"None", "NONE", 93},
                                         CharsetCase{"UnicodeFss", "UNICODE_FSS", 93},
                                         CharsetCase{"Utf8", "UTF8", 124}),
                         [](const testing::TestParamInfo<CharsetCase>& info) { return info.param.name; });

// More rows than one fetch brings, in order, none lost at the batch edges.
TEST(Query, FetchesRowsAcrossBatches) {
    SqlConnection connection;
    connection.open(TestServer("mixed"));
    // The recursive query counts from 1 to 450. Each row must hold only its own number, so a row
    // lost or repeated at a batch edge shifts every value after it.
    Rows rows = QueryTexts(connection,
                           "WITH RECURSIVE N(I) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                           "SELECT I + 1 FROM N WHERE I < 450) SELECT I FROM N");
    ASSERT_EQ(rows.size(), 450u);
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], std::vector<std::string>{std::to_string(i + 1)});
}

// A description longer than one answer holds is asked for in parts.
TEST(Query, DescribesManyColumns) {
    std::string sql = "SELECT ";
    const int count = 600;
    for (int i = 1; i <= count; ++i)
        sql += (i > 1 ? ", '" : "'") + std::to_string(i) + "' AS COLUNA_DE_NOME_LONGO_" + std::to_string(i);
    sql += " FROM RDB$DATABASE";
    SqlConnection connection;
    connection.open(TestServer("default"));
    Rows rows = QueryTexts(connection, sql);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) ASSERT_EQ(rows[0][i - 1], std::to_string(i));
}

// Values of other types read as text, on both row formats.
TEST(Query, OtherTypesAsText) {
    const char* sql =
        "SELECT CAST(-12.345 AS NUMERIC(9,3)), CAST(0.05 AS NUMERIC(18,2)), CAST(-7 AS SMALLINT),"
        " CAST(9007199254740993 AS BIGINT), CAST('2024-02-29' AS DATE), CAST('1858-11-16' AS DATE),"
        " CAST('13:45:30.1234' AS TIME), CAST('2000-01-01 00:00:01' AS TIMESTAMP),"
        " CAST(0.5 AS DOUBLE PRECISION), TRUE, CAST(NULL AS INTEGER) FROM RDB$DATABASE";
    // The TIMESTAMP comes back with four fractional digits, the boolean comes back as "True", and
    // the NULL comes back as "<null>".
    const Rows expected = {{"-12.345", "0.05", "-7", "9007199254740993", "2024-02-29", "1858-11-16",
                            "13:45:30.1234", "2000-01-01 00:00:01.0000", "0.5", "True", "<null>"}};
    // On the mixed server the legacy login gives protocol 12 and the automatic login gives 13 or
    // higher, so each login reads one of the two row formats.
    for (SqlLogin login : {SqlLogin::Legacy, SqlLogin::Automatic}) {
        SqlConnectionSettings settings = TestServer("mixed");
        settings.login = login;
        SqlConnection connection;
        connection.open(settings);
        EXPECT_EQ(QueryTexts(connection, sql), expected);
    }
}

// Without a connection character set the program's single-byte text goes to
// the server and back unchanged, through both row formats.
TEST(Query, SingleByteTextRoundTrips) {
    const std::string text = "Farmácia São João";
    // The check only passes if the source holds these characters as one byte each.
    ASSERT_EQ(text.size(), 17u);  // one byte per character
    SqlConnection connection;
    connection.open(TestServer("mixed"));
    {
        SqlTransaction transaction(connection);
        SqlStatement statement(connection);
        // The table is emptied first, so exactly one row is read back.
        statement.prepare(transaction, "DELETE FROM TEXTOS");
        statement.execute(transaction);
        statement.prepare(transaction, "INSERT INTO TEXTOS VALUES ('" + text + "')");
        statement.execute(transaction);
        // Committing lets the readers on the separate connections below see the row.
        transaction.commit();
    }
    for (SqlLogin login : {SqlLogin::Legacy, SqlLogin::Automatic}) {
        SqlConnectionSettings settings = TestServer("mixed");
        settings.login = login;
        SqlConnection reader;
        reader.open(settings);
        EXPECT_EQ(QueryTexts(reader, "SELECT TEXTO, CHAR_LENGTH(TEXTO) FROM TEXTOS"), (Rows{{text, "17"}}));
    }
}

// Changes are seen by another attachment only after commit; a rolled-back
// DELETE leaves the rows; a statement runs again after its cursor closed.
TEST(Transaction, CommitAndRollback) {
    SqlConnection writer, reader;
    writer.open(TestServer("mixed"));
    reader.open(TestServer("mixed"));
    // Counts through the reader's own attachment, which sees only committed rows.
    auto count = [&] { return QueryTexts(reader, "SELECT COUNT(*) FROM SEM_CHAVE")[0][0]; };
    const std::string before = count();

    {
        SqlTransaction transaction(writer);
        SqlStatement insert(writer);
        insert.prepare(transaction, "INSERT INTO SEM_CHAVE VALUES ('novo')");
        // An INSERT is not a query, so it returns no rows.
        EXPECT_FALSE(insert.isQuery());
        insert.execute(transaction);
        // Executing the prepared insert twice adds two rows.
        insert.execute(transaction);
        // The inserts are not committed yet, so the reader still sees the old count.
        EXPECT_EQ(count(), before);
        transaction.commit();
    }
    EXPECT_EQ(count(), std::to_string(std::stoi(before) + 2));

    auto removeNew = [&](SqlTransaction& transaction) {
        SqlStatement remove(writer);
        remove.prepare(transaction, "DELETE FROM SEM_CHAVE WHERE DESCRICAO = 'novo'");
        remove.execute(transaction);
    };
    {
        SqlTransaction transaction(writer);
        removeNew(transaction);
        // After the rollback the two rows are still there.
        transaction.rollback();
    }
    EXPECT_EQ(count(), std::to_string(std::stoi(before) + 2));
    {
        SqlTransaction transaction(writer);
        removeNew(transaction);
    }  // neither committed nor rolled back: undone
    EXPECT_EQ(count(), std::to_string(std::stoi(before) + 2));

    SqlTransaction transaction(writer);
    SqlStatement query(writer);
    query.prepare(transaction, "SELECT DESCRICAO FROM SEM_CHAVE WHERE DESCRICAO = 'novo'");
    // The same prepared query is executed twice, and each run must return the row again.
    for (int run = 0; run < 2; ++run) {
        query.execute(transaction);
        ASSERT_TRUE(query.fetch());
        EXPECT_EQ(query.text(0), "novo");
    }
    // The delete runs in the same transaction as the reads. Its commit brings the count back to
    // where it started.
    removeNew(transaction);
    transaction.commit();
    EXPECT_EQ(count(), before);
}

}  // namespace
