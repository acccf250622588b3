// The server database string for the paths a user may give, and the
// connection settings the program records for the blank-key purge.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/DataModule1.h"
#include "app/ServerConnectionSetup.h"
#include "sqlclient/SqlError.h"

namespace {

TEST(ServerDatabasePath, NamesTheServerAndThePathOnItsDriveC) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"C:\\", "127.0.0.1:C:\\"},
        {"C:\\ORVENTA\\DADOS\\ORVENTA.BD", "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"c:\\orventa\\dados\\orventa.bd", "127.0.0.1:c:\\orventa\\dados\\orventa.bd"},
        // A share of a folder of the server's drive C.
        {"\\\\SERVIDOR\\ORVENTA\\DADOS\\ORVENTA.BD", "SERVIDOR:C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        // A share of the whole drive, named C or c.
        {"\\\\SERVIDOR\\C\\ORVENTA\\DADOS\\ORVENTA.BD", "SERVIDOR:C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"\\\\servidor\\c\\orventa\\orventa.bd", "servidor:C:\\orventa\\orventa.bd"},
        // A folder whose name only begins with C is a folder share.
        {"\\\\SERVIDOR\\CAIXA\\ORVENTA.BD", "SERVIDOR:C:\\CAIXA\\ORVENTA.BD"},
        {"\\\\SERVIDOR", "SERVIDOR:C:"},
        {"\\\\SERVIDOR\\", "SERVIDOR:C:\\"},
        // No leading backslashes and no drive C: the first two characters
        // give way to drive C of a server without a name.
        {"D:\\ORVENTA\\ORVENTA.BD", ":C:\\ORVENTA\\ORVENTA.BD"},
        {"ORVENTA.BD", ":C:VENTA.BD"},
        {"X", ":C:"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(app::ServerDatabasePath(path), expected) << path;
}

class ServerConnection : public testing::Test {
protected:
    void SetUp() override { app::DM1 = new app::TDM1(); }
    void TearDown() override {
        delete app::DM1;
        app::DM1 = nullptr;
    }
};

TEST_F(ServerConnection, ConfigureRecordsTheSystemsSettingsWithoutConnecting) {
    app::SqlServerConnection& connection = app::DM1->SQLConnection1;
    // Set first to show that configuring replaces the whole parameter list.
    connection.Params.SetValue("ServerCharSet", "WIN1252");  // a stale setting goes
    app::ConfigureServerConnection("\\\\SERVIDOR\\C\\ORVENTA\\DADOS\\ORVENTA.BD");
    EXPECT_EQ(connection.DriverName, "interbase");
    EXPECT_EQ(connection.GetDriverFunc, "getSQLDriverINTERBASE");
    EXPECT_EQ(connection.LibraryName, "dbexpint.dll");
    EXPECT_EQ(connection.VendorLib, "gds32.dll");
    const std::vector<app::ConnectionParams::Entry> expected = {
        {"DataBase", "SERVIDOR:C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"User_Name", "SYSDBA"},
        {"PassWord", "quillbark"},
        {"SQLDialect", "3"},
        {"BlobSize", "-1"},
        {"WaitOnLocks", "True"},
    };
    // Exactly these six parameters, in this order. MaxBlobSize follows BlobSize.
    EXPECT_EQ(connection.Params.Entries(), expected);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(app::DM1->SQLQuery1.MaxBlobSize, -1);

    // A second call replaces DataBase instead of adding an entry. Lookup ignores case, so
    // "database" finds it.
    app::ConfigureServerConnection("");
    EXPECT_EQ(connection.Params.Value("database"), "127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD");
    EXPECT_EQ(connection.Params.Entries().size(), 6u);

    // A DataBase without "/port" gets port 3050. The host and the path split at the first colon.
    const sqlclient::SqlConnectionSettings client = connection.ClientSettings();
    EXPECT_EQ(client.host, "127.0.0.1");
    EXPECT_EQ(client.port, 3050);
    EXPECT_EQ(client.database, "C:\\ORVENTA\\DADOS\\ORVENTA.BD");
    EXPECT_EQ(client.user, "SYSDBA");
    EXPECT_EQ(client.password, "quillbark");
    EXPECT_EQ(client.dialect, 3);
    EXPECT_TRUE(client.waitOnLocks);
}

TEST_F(ServerConnection, ParamsReachTheClientOrAreRefused) {
    app::SqlServerConnection& connection = app::DM1->SQLConnection1;
    // Names are matched regardless of case. "/3051" gives the port, and "false" in lower case is
    // accepted.
    connection.Params.SetValue("DATABASE", "10.0.0.7/3051:C:\\X.BD");
    connection.Params.SetValue("sqldialect", "1");
    connection.Params.SetValue("WaitOnLocks", "false");
    const sqlclient::SqlConnectionSettings client = connection.ClientSettings();
    EXPECT_EQ(client.host, "10.0.0.7");
    EXPECT_EQ(client.port, 3051);
    EXPECT_EQ(client.dialect, 1);
    EXPECT_FALSE(client.waitOnLocks);
    EXPECT_EQ(connection.Params.Entries().front().first, "DATABASE") << "a name keeps the case it was first set with";

    // A dialect of 4, a non-numeric dialect, a WaitOnLocks other than true or false, and a
    // non-numeric port each make ClientSettings throw. The parameters are restored after each case
    // so one bad value cannot hide the next.
    const std::pair<const char*, const char*> refused[] = {
        {"SQLDialect", "4"}, {"SQLDialect", "three"}, {"WaitOnLocks", "Sim"}, {"DataBase", "host/porta:C:\\X.BD"}};
    for (const auto& [name, value] : refused) {
        app::ConnectionParams saved = connection.Params;
        connection.Params.SetValue(name, value);
        EXPECT_THROW(connection.ClientSettings(), sqlclient::ESQLError) << name << "=" << value;
        connection.Params = saved;
    }
}

}  // namespace
