#include "tests/sqlclient/TestServers.h"

#include <fstream>
#include <stdexcept>

#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlStatement.h"
#include "sqlclient/SqlTransaction.h"

namespace {

std::string ReadLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line)) throw std::runtime_error("cannot read " + path);
    return line;
}

}  // namespace

sqlclient::SqlConnectionSettings TestServer(const std::string& name) {
    const std::string dir = std::string(MENDORA_FIREBIRD_DIRS) + "/" + name + "/";
    sqlclient::SqlConnectionSettings settings;
    settings.host = "127.0.0.1";
    settings.port = static_cast<uint16_t>(std::stoi(ReadLine(dir + "port")));
    settings.database = ReadLine(dir + "database");
    settings.user = "sysdba";
    settings.password = ReadLine(dir + "password");
    return settings;
}

std::vector<std::vector<std::string>> QueryTexts(sqlclient::SqlConnection& connection,
                                                 const std::string& sql) {
    using namespace sqlclient;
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
    statement.close();
    transaction.commit();
    return rows;
}
