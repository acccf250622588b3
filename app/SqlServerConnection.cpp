/*
 * Turns the connection's string parameters into client settings and opens the client with them on
 * demand. On close, it first closes every query registered on the connection and then the client.
 */
#include "app/SqlServerConnection.h"

#include "base/AsciiCase.h"
#include "app/SqlServerQuery.h"
#include "sqlclient/SqlError.h"

namespace app {
namespace {

using sqlclient::ESQLError;

[[noreturn]] void BadParameter(const char* name, const std::string& value) {
    throw ESQLError(sqlclient::codes::kProtocolError,
                    std::string("Invalid value \"") + value + "\" of the connection parameter " + name + ".");
}

}  // namespace

sqlclient::SqlConnectionSettings SqlServerConnection::ClientSettings() const {
    sqlclient::SqlConnectionSettings settings;
    settings.setDatabaseString(Params.Value("DataBase"));
    settings.user = Params.Value("User_Name");
    settings.password = Params.Value("PassWord");
    // An absent or empty dialect leaves the client's default in place. Only "1", "2" and "3" are
    // accepted, converted by subtracting '0', so "3" gives 3.
    if (const std::string dialect = Params.Value("SQLDialect"); !dialect.empty()) {
        if (dialect != "1" && dialect != "2" && dialect != "3") BadParameter("SQLDialect", dialect);
        settings.dialect = dialect[0] - '0';
    }
    if (const std::string wait = Params.Value("WaitOnLocks"); !wait.empty()) {
        // Compared ignoring case, so "true" also turns waiting on. Any value other than True or
        // False raises.
        settings.waitOnLocks = base::SameTextIgnoringCase(wait, "True");
        if (!settings.waitOnLocks && !base::SameTextIgnoringCase(wait, "False")) BadParameter("WaitOnLocks", wait);
    }
    return settings;
}

void SqlServerConnection::Open() {
    // When already connected, parameters changed since then take effect only after Close.
    if (!client_.connected()) client_.open(ClientSettings());
}

void SqlServerConnection::Close() {
    // The queries come first, so their statements and transactions are freed before the client
    // connection ends.
    for (SqlServerQuery* query : queries_) query->Close();
    client_.close();
}

}  // namespace app
