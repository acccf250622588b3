/*
 * Turns the database file's path, as this machine reaches it, into the server's host:path string,
 * and rebuilds DM1's connection around that string.
 */
#include "app/ServerConnectionSetup.h"

#include "base/AsciiCase.h"
#include "app/DataModule1.h"

namespace app {
namespace {

constexpr const char* kDefaultDatabase = "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD";

}  // namespace

std::string ServerDatabasePath(const std::string& path) {
    if (path.empty()) return kDefaultDatabase;
    if (base::StartsWithIgnoringCase(path, "C:\\")) return "127.0.0.1:" + path;
    std::string host;
    // For a UNC path, the host is the text between the leading backslashes and the next backslash.
    if (path.starts_with("\\\\")) host = path.substr(2, path.find('\\', 2) - 2);
    const std::string rest = path.size() > host.size() + 2 ? path.substr(host.size() + 2) : std::string();
    // A share named C maps to the root of the server's drive C: "\\SRV\C\D\X.BD" gives host "SRV"
    // and rest "\C\D\X.BD", which becomes "SRV:C:\D\X.BD".
    if (base::StartsWithIgnoringCase(rest, "\\C\\")) return host + ":C:\\" + rest.substr(3);
    // Any other share is taken as a folder on the server's drive C: "\\SRV\DADOS\X.BD" gives
    // "SRV:C:\DADOS\X.BD".
    return host + ":C:" + rest;
}

void ConfigureServerConnection(const std::string& path) {
    SqlServerConnection& connection = DM1->SQLConnection1;
    // Closing first also closes every query on the connection, so none goes on under the old
    // parameters.
    connection.Close();
    connection.DriverName = "interbase";
    connection.GetDriverFunc = "getSQLDriverINTERBASE";
    connection.LibraryName = "dbexpint.dll";
    connection.VendorLib = "gds32.dll";
    // Cleared, so that no parameter from an earlier setup survives.
    connection.Params.Clear();
    connection.Params.SetValue("DataBase", ServerDatabasePath(path));
    connection.Params.SetValue("User_Name", "SYSDBA");
    connection.Params.SetValue("PassWord", "quillbark");
    connection.Params.SetValue("SQLDialect", "3");
    connection.Params.SetValue("BlobSize", "-1");
    connection.Params.SetValue("WaitOnLocks", "True");
}

}  // namespace app
