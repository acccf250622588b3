/*
 * Gives the shared test settings and the helper that returns query rows as text. TestServer reads
 * the port, database and password of a server started for the tests. QueryTexts runs one statement
 * in its own transaction, reads every row and commits.
 */
#include "tests/sqlclient/TestServers.h"

#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlStatement.h"
#include "sqlclient/SqlTransaction.h"
#include "tests/support/FirebirdServer.h"

namespace testsupport {

sqlclient::SqlConnectionSettings TestServer(const std::string& name) {
    // MENDORA_FIREBIRD_DIRS names the folder that holds one descriptor per server, and the
    // server's name picks the descriptor.
    const FirebirdServer server = ReadFirebirdServer(MENDORA_FIREBIRD_DIRS "/" + name);
    sqlclient::SqlConnectionSettings settings;
    settings.host = "127.0.0.1";
    settings.port = static_cast<uint16_t>(server.port);
    settings.database = server.database;
    // Only the port, database and password come from the descriptor. The host and user are the
    // same for every server.
    settings.user = "sysdba";
    settings.password = server.password;
    return settings;
}

std::vector<std::vector<std::string>> QueryTexts(sqlclient::SqlConnection& connection,
                                                 const std::string& sql) {
    using namespace sqlclient;
    // Both objects are local, so if prepare, execute or fetch throws, their destructors clean up.
    SqlTransaction transaction(connection);
    SqlStatement statement(connection);
    statement.prepare(transaction, sql);
    statement.execute(transaction);
    std::vector<std::vector<std::string>> rows;
    while (statement.fetch()) {
        std::vector<std::string> row;
        for (size_t i = 0; i < statement.columns().size(); ++i)
            row.push_back(statement.isNull(i) ? "<null>" : statement.text(i));
        rows.push_back(std::move(row));
    }
    // The cursor is closed before the commit ends the transaction.
    statement.close();
    transaction.commit();
    return rows;
}

}  // namespace testsupport
