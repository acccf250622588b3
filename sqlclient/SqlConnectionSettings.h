#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sqlclient {

// Which logins the client offers. Automatic offers every protocol it speaks
// and lets the server choose: SRP on protocol 13 and later, the legacy
// login with the password in the attach on older servers (and again on
// protocols 10-12 when a newer server refuses the SRP offer). Legacy
// offers only protocols 10-12, for servers that keep that login.
enum class SqlLogin { Automatic, Legacy };

// The client's wish for wire encryption, which only an SRP login has:
// Required refuses a legacy login.
enum class WireCrypt { Disabled, Enabled, Required };

struct SqlConnectionSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 3050;
    std::string database;       // the database file's path on the server
    std::string user;
    std::string password;
    int dialect = 3;
    std::string characterSet;   // empty: the server's NONE
    bool waitOnLocks = true;
    SqlLogin login = SqlLogin::Automatic;
    WireCrypt wireCrypt = WireCrypt::Enabled;

    // Takes host, port and path from a database string: "host:path",
    // "host/port:path", or a path alone (with or without a drive letter) on
    // this machine's server. Other fields keep their values.
    void setDatabaseString(std::string_view text);
};

}  // namespace sqlclient
