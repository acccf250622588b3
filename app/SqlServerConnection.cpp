#include "app/SqlServerConnection.h"

#include "app/AsciiCase.h"
#include "app/SqlServerQuery.h"
#include "app/engine/sql/SqlError.h"

namespace app {
namespace {

using engine::sql::ESQLError;

[[noreturn]] void BadParameter(const char* name, const std::string& value) {
    throw ESQLError(engine::sql::codes::kProtocolError,
                    std::string("Invalid value \"") + value + "\" of the connection parameter " + name + ".");
}

}  // namespace

engine::sql::SqlConnectionSettings TSQLConnection::ClientSettings() const {
    engine::sql::SqlConnectionSettings settings;
    settings.setDatabaseString(Params.Value("DataBase"));
    settings.user = Params.Value("User_Name");
    settings.password = Params.Value("PassWord");
    if (const std::string dialect = Params.Value("SQLDialect"); !dialect.empty()) {
        if (dialect != "1" && dialect != "2" && dialect != "3") BadParameter("SQLDialect", dialect);
        settings.dialect = dialect[0] - '0';
    }
    if (const std::string wait = Params.Value("WaitOnLocks"); !wait.empty()) {
        settings.waitOnLocks = SameTextIgnoringCase(wait, "True");
        if (!settings.waitOnLocks && !SameTextIgnoringCase(wait, "False")) BadParameter("WaitOnLocks", wait);
    }
    return settings;
}

void TSQLConnection::Open() {
    if (!client_.connected()) client_.open(ClientSettings());
}

void TSQLConnection::Close() {
    for (TSQLQuery* query : queries_) query->Close();
    client_.close();
}

}  // namespace app
