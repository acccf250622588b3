/*
 * Checks the errors the client raises: error codes and message text read from the server's status
 * vector, a lock conflict when lock waiting is off, and client-side misuse of a statement. Server
 * errors must leave the connection usable. QueryTexts and TestServer come from the shared test
 * helpers.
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

// Runs the query and returns the ESQLError it throws. If nothing is thrown, it records a non-fatal
// failure and returns an empty error, so the caller's checks still run and then fail.
ESQLError Failure(SqlConnection& connection, const std::string& sql) {
    try {
        QueryTexts(connection, sql);
    } catch (const ESQLError& e) {
        return e;
    }
    ADD_FAILURE() << "no error for " << sql;
    return ESQLError(0, "");
}

// Server errors carry every code of the status vector and its arguments, and
// leave the connection usable.
TEST(ServerError, CodesAndTextOfTheStatusVector) {
    SqlConnection connection;
    connection.open(TestServer("default"));

    ESQLError unknown = Failure(connection, "SELECT * FROM NAO_EXISTE");
    EXPECT_EQ(unknown.code(), 335544569);
    EXPECT_TRUE(unknown.has(335544580));
    // The message joins the texts of the status vector, one per line, with each line after the
    // first starting with "-". Only the start is compared.
    const std::string start = "Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NAO_EXISTE\n";
    EXPECT_EQ(unknown.message().substr(0, start.size()), start);

    ESQLError duplicate = Failure(connection, "INSERT INTO CLIENTES (ID_EMPRESA, CODIGO) VALUES (1, '000001')");
    EXPECT_EQ(duplicate.code(), 335544665);
    EXPECT_NE(duplicate.message().find("violation of PRIMARY or UNIQUE KEY constraint \"INTEG_"), std::string::npos)
        << duplicate.message();
    EXPECT_NE(duplicate.message().find("\" on table \"CLIENTES\""), std::string::npos) << duplicate.message();

    // The failed insert added no row, and the same connection still answers the next query.
    EXPECT_EQ(QueryTexts(connection, "SELECT COUNT(*) FROM CLIENTES")[0][0], "3");
}

// Without waiting on locks a second writer of the same row fails at once.
TEST(ServerError, LockConflictWithoutWaiting) {
    SqlConnectionSettings settings = TestServer("mixed");
    // With lock waiting off, the conflict is reported at once instead of blocking the test.
    settings.waitOnLocks = false;
    SqlConnection first, second;
    first.open(settings);
    second.open(settings);
    const char* update = "UPDATE CLIENTES SET NOME = NOME WHERE ID_EMPRESA = 2";
    // The first transaction is never committed, so it keeps the row locked while the second writer
    // tries the same update.
    SqlTransaction holding(first);
    SqlStatement hold(first);
    hold.prepare(holding, update);
    hold.execute(holding);

    SqlTransaction waiting(second);
    SqlStatement blocked(second);
    blocked.prepare(waiting, update);
    try {
        blocked.execute(waiting);
        FAIL() << "the second update did not conflict";
    } catch (const ESQLError& e) {
        EXPECT_EQ(e.code(), 335544336);
        const std::string start = "deadlock\n-update conflicts with concurrent update\n-concurrent transaction number is ";
        EXPECT_EQ(e.message().substr(0, start.size()), start);
        // A transaction number follows the fixed text. It changes from run to run, so the test
        // checks only that something follows.
        EXPECT_GT(e.message().size(), start.size());
    }
}

// Reading outside a row or a missing column is an error, not a stale value.
TEST(ClientError, MisuseOfAStatement) {
    SqlConnection connection;
    connection.open(TestServer("mixed"));
    SqlTransaction transaction(connection);
    SqlStatement statement(connection);
    // Executing before any prepare is refused.
    EXPECT_THROW(statement.execute(transaction), ESQLError);
    statement.prepare(transaction, "SELECT CODIGO FROM CLIENTES WHERE ID_EMPRESA = 2");
    // Fetching before execute is refused.
    EXPECT_THROW(statement.fetch(), ESQLError);
    statement.execute(transaction);
    // Before the first fetch there is no current row to read.
    EXPECT_THROW(statement.text(0), ESQLError);
    ASSERT_TRUE(statement.fetch());
    // NOME is a real column of the table but not in this select list, so asking for it is an
    // error.
    EXPECT_THROW(statement.text("NOME"), ESQLError);
    // Looking up a column by name ignores case, so "Codigo" finds CODIGO.
    EXPECT_EQ(statement.text("Codigo"), "000001");
    EXPECT_FALSE(statement.fetch());
    // Once fetch has returned false, reading stays an error instead of giving back the last row.
    EXPECT_THROW(statement.text(0), ESQLError);
}

}  // namespace
