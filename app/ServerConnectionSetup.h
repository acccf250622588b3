#pragma once
#include <string>

namespace app {

// The server database string ("host:path on the server") for the database
// file as this machine reaches it: a local path on drive C, a share of a
// folder of the server's drive C, or a share named C; empty means the
// pharmacy system's database on this machine.
std::string ServerDatabasePath(const std::string& path);

// Closes DM1's server connection and sets it up afresh for that database;
// the next query connects.
void ConfigureServerConnection(const std::string& path);

}  // namespace app
