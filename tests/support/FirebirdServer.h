#pragma once
#include <string>

namespace testsupport {

// What scripts/firebird-server.sh leaves in the folder of a private server
// it started: the port on 127.0.0.1, SYSDBA's password and the database's path.
struct FirebirdServer {
    int port = 0;
    std::string password;
    std::string database;
};

// Throws when the server has not been started there.
FirebirdServer ReadFirebirdServer(const std::string& folder);

}  // namespace testsupport
