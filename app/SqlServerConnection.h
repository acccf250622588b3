#pragma once
#include <string>
#include <vector>

#include "app/ConnectionParams.h"
#include "sqlclient/SqlConnection.h"

namespace app {

class SqlServerQuery;

// The program's connection to the SQL server database. It never asks for a
// login: user and password come from Params. The driver and library names
// are those of the client the system was built for and are kept as set; our
// own client does their work. Params that reach the client: "DataBase"
// (host[/port]:path), "User_Name", "PassWord", "SQLDialect" and
// "WaitOnLocks"; "BlobSize" is kept only, as the client reads no blobs.
class SqlServerConnection {
public:
    SqlServerConnection() = default;
    SqlServerConnection(const SqlServerConnection&) = delete;
    SqlServerConnection& operator=(const SqlServerConnection&) = delete;

    std::string DriverName;
    std::string GetDriverFunc;
    std::string LibraryName;
    std::string VendorLib;
    ConnectionParams Params;

    // Connects with the current Params unless connected; raises ESQLError.
    void Open();
    // Closes the queries on it, then the connection. Never raises.
    void Close();
    bool Connected() const { return client_.connected(); }

    // The client settings that Params give; raises ESQLError for a value the
    // client cannot take.
    sqlclient::SqlConnectionSettings ClientSettings() const;

    sqlclient::SqlConnection& Client() { return client_; }

private:
    friend class SqlServerQuery;
    std::vector<SqlServerQuery*> queries_;
    sqlclient::SqlConnection client_;
};

}  // namespace app
