/*
 * Opens connections with every pairing of login method and wire encryption on the three test
 * servers. It checks the protocol version, whether the wire is encrypted, and that the same rows
 * are read. A second table of cases lists the refusals, each with the server's code and text.
 * Further tests cover the eight-character legacy password, a port where nothing listens, reopening
 * a connection, and many SRP logins in a row. winsock2 is needed only to hold that silent port.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlError.h"
#include "tests/sqlclient/TestServers.h"

using namespace sqlclient;
using namespace testsupport;

namespace {

// One successful login to try, with what the connection must report after opening.
struct LoginCase {
    const char* name;
    const char* server;
    SqlLogin login;
    WireCrypt crypt;
    // True when the negotiated protocol version is 13 or higher; the cases that log in through SRP
    // expect it.
    bool expectPluginProtocol;
    bool expectEncrypted;
};

const LoginCase kLogins[] = {
    {"LegacyOnProtocol12", "mixed", SqlLogin::Legacy, WireCrypt::Enabled, false, false},
    {"SrpPlain", "mixed", SqlLogin::Automatic, WireCrypt::Disabled, true, false},
    {"SrpArc4WhenEnabled", "mixed", SqlLogin::Automatic, WireCrypt::Enabled, true, true},
    {"SrpArc4OnUntouchedServer", "default", SqlLogin::Automatic, WireCrypt::Enabled, true, true},
    {"SrpArc4Required", "default", SqlLogin::Automatic, WireCrypt::Required, true, true},
    {"AutomaticFindsLegacyOnlyServer", "legacy", SqlLogin::Automatic, WireCrypt::Enabled, false, false},
    {"LegacyOnLegacyOnlyServer", "legacy", SqlLogin::Legacy, WireCrypt::Disabled, false, false},
};

// Starts from the named server's settings and overrides only the login method and the wire
// encryption.
SqlConnectionSettings Settings(const char* server, SqlLogin login, WireCrypt crypt) {
    SqlConnectionSettings settings = TestServer(server);
    settings.login = login;
    settings.wireCrypt = crypt;
    return settings;
}

class Login : public testing::TestWithParam<LoginCase> {};

// Every login reads the same rows: CHAR padded to its length, VARCHAR as
// stored, empty and NULL kept apart, through both row formats.
TEST_P(Login, ReadsCharAndVarcharRows) {
    const LoginCase& c = GetParam();
    SqlConnection connection;
    connection.open(Settings(c.server, c.login, c.crypt));
    // Protocol 12, seen through the legacy login, and protocol 13 or higher give the two row
    // formats that the query below must read alike.
    EXPECT_EQ(connection.protocolVersion() >= 13, c.expectPluginProtocol) << connection.protocolVersion();
    EXPECT_EQ(connection.wireEncrypted(), c.expectEncrypted);

    auto rows = QueryTexts(connection, "SELECT ID_EMPRESA, CODIGO, NOME, CIDADE FROM CLIENTES ORDER BY 1, 2");
    // CIDADE is CHAR, so "Campinas" comes back padded to 20 characters. NOME is VARCHAR, so an
    // empty value stays "", while a NULL comes back as "<null>" from QueryTexts.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "000001", "Farmacia Sao Joao", "Campinas            "},
        {"1", "000002", "Drogaria Popular", "<null>"},
        {"2", "000001", "", "Santos              "},
    };
    EXPECT_EQ(rows, expected);
    connection.close();
    // After close the connection reports that it is no longer connected.
    EXPECT_FALSE(connection.connected());
}

// Each case's name becomes the test's suffix, so a failure names the server and settings that
// caused it.
INSTANTIATE_TEST_SUITE_P(Servers, Login, testing::ValuesIn(kLogins),
                         [](const testing::TestParamInfo<LoginCase>& info) { return info.param.name; });

// One login the server must refuse, with the exact code and message the client must raise.
struct RefusalCase {
    const char* name;
    const char* server;
    SqlLogin login;
    WireCrypt crypt;
    // When set, the test spoils the configured password before it logs in.
    bool wrongPassword;
    int32_t code;
    const char* text;
};

const char* const kBadLogin =
    "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.";

const RefusalCase kRefusals[] = {
    {"WrongPasswordLegacy", "mixed", SqlLogin::Legacy, WireCrypt::Enabled, true, 335544472, kBadLogin},
    {"WrongPasswordSrp", "mixed", SqlLogin::Automatic, WireCrypt::Enabled, true, 335544472, kBadLogin},
    {"WrongPasswordSrpOnly", "default", SqlLogin::Automatic, WireCrypt::Enabled, true, 335544472, kBadLogin},
    {"LegacyOnUntouchedServer", "default", SqlLogin::Legacy, WireCrypt::Enabled, false, 335544421,
     "connection rejected by remote interface"},
    {"WrongPasswordLegacyOnly", "legacy", SqlLogin::Automatic, WireCrypt::Enabled, true, 335544472, kBadLogin},
    {"EncryptionRequiredOfLegacyLogin", "mixed", SqlLogin::Legacy, WireCrypt::Required, false, 335545065,
     "The server's login on protocol 12 has no wire encryption."},
    {"PlainOnUntouchedServer", "default", SqlLogin::Automatic, WireCrypt::Disabled, false, 335545064,
     "Incompatible wire encryption levels requested on client and server"},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RaisesTheServersCodeAndText) {
    const RefusalCase& c = GetParam();
    SqlConnectionSettings settings = Settings(c.server, c.login, c.crypt);
    // At the start: a legacy login compares only eight characters.
    if (c.wrongPassword) settings.password = "x" + settings.password;
    SqlConnection connection;
    try {
        connection.open(settings);
        FAIL() << "the login was accepted";
    } catch (const ESQLError& e) {
        EXPECT_EQ(e.code(), c.code) << e.message();
        EXPECT_EQ(e.message(), c.text);
    }
    // A refused open leaves the connection closed.
    EXPECT_FALSE(connection.connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, Refusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Only the first eight characters of a legacy password count: a password that
// differs after them is still accepted, one that differs before is not.
TEST(LegacyLogin, ComparesEightCharacters) {
    SqlConnectionSettings settings = TestServer("mixed");
    settings.login = SqlLogin::Legacy;
    // The first eight characters are kept and "zz" is added after them. The server must accept the
    // login anyway.
    settings.password = settings.password.substr(0, 8) + "zz";
    SqlConnection connection;
    connection.open(settings);
    EXPECT_TRUE(connection.connected());
}

TEST(Connection, ServerThatIsNotThere) {
    // A port that this test holds without listening: nobody can answer on it.
    WSADATA data;
    // Winsock must be started before the socket calls below.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET held = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the system pick a free loopback port. The socket is bound
    // but never listens, so connection attempts to it are refused.
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    // Reads back the port the system chose.
    getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);

    SqlConnectionSettings settings = TestServer("mixed");
    settings.port = ntohs(address.sin_port);
    SqlConnection connection;
    try {
        connection.open(settings);
        FAIL() << "connected to a closed port";
    } catch (const ESQLError& e) {
        EXPECT_EQ(e.code(), 335544721);
        const std::string start = "Unable to complete network request to host \"127.0.0.1\".\n-";
        EXPECT_EQ(e.message().substr(0, start.size()), start);
    }
    EXPECT_FALSE(connection.connected());
    // The port is held until the attempt is over, so nothing else can take it first.
    closesocket(held);
}

// A connection that is opened again after a failure works, and one opened
// twice replaces the first attachment.
TEST(Connection, ReopensAfterFailureAndOverOpenConnection) {
    SqlConnectionSettings good = TestServer("default");
    SqlConnectionSettings bad = good;
    bad.password = "nada";
    SqlConnection connection;
    // The wrong password fails, and the same object must still open with good settings afterwards.
    EXPECT_THROW(connection.open(bad), ESQLError);
    connection.open(good);
    // A second open on a connection that is already open replaces the first attachment. The query
    // below runs on the new one.
    connection.open(good);
    EXPECT_EQ(QueryTexts(connection, "SELECT COUNT(*) FROM CLIENTES"), (std::vector<std::vector<std::string>>{{"3"}}));
}

}  // namespace

namespace {

// Several SRP numbers are hashed without their leading zero bytes; a slip
// there fails only the logins whose numbers happen to start with one, so many
// logins with fresh keys are tried.
TEST(SrpLogin, ManyFreshKeysInARow) {
    SqlConnectionSettings settings = TestServer("default");
    // Each pass makes a new connection, which logs in with a fresh key and is destroyed at the end
    // of the pass.
    for (int attempt = 0; attempt < 200; ++attempt) {
        SqlConnection connection;
        ASSERT_NO_THROW(connection.open(settings)) << "attempt " << attempt;
    }
}

}  // namespace
