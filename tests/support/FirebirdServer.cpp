/*
 * Loads a server's port, password and database path from the first line of each of three files in
 * its folder.
 */
#include "tests/support/FirebirdServer.h"

#include <fstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line)) throw std::runtime_error("cannot read " + path);
    return line;
}

}  // namespace

FirebirdServer ReadFirebirdServer(const std::string& folder) {
    FirebirdServer server;
    // std::stoi throws when the port file does not start with a number.
    server.port = std::stoi(FirstLine(folder + "/port"));
    server.password = FirstLine(folder + "/password");
    server.database = FirstLine(folder + "/database");
    return server;
}

}  // namespace testsupport
