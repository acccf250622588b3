#pragma once
#include <string>
#include <vector>

#include "sqlclient/SqlConnectionSettings.h"

namespace sqlclient {
class SqlConnection;
}

namespace testsupport {

// Settings for the private servers that scripts/firebird-server.sh starts:
// "mixed" takes the legacy and the SRP login and lets the client choose wire
// encryption; "default" is configured as an untouched server (SRP only,
// encryption required); "legacy" keeps only the legacy login.
sqlclient::SqlConnectionSettings TestServer(const std::string& name);

// Every row of a query in its own transaction, values as text, NULL as
// "<null>".
std::vector<std::vector<std::string>> QueryTexts(sqlclient::SqlConnection& connection,
                                                 const std::string& sql);

}  // namespace testsupport
