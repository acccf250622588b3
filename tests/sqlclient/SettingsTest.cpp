/*
 * Checks three parts of connection setup: parsing the database string into host, port and path;
 * splitting long values in the parameter block; and building message text for codes that have no
 * known text.
 */
#include <gtest/gtest.h>

#include "sqlclient/ParameterBlock.h"
#include "sqlclient/ServerMessages.h"
#include "sqlclient/SqlConnectionSettings.h"
#include "sqlclient/SqlError.h"

using namespace sqlclient;

namespace {

struct DatabaseStringCase {
    const char* text;
    const char* host;
    uint16_t port;
    const char* database;
};

TEST(SqlConnectionSettings, DatabaseString) {
    const DatabaseStringCase cases[] = {
        {"127.0.0.1:C:\\ORVENTA\\DADOS\\ORVENTA.BD", "127.0.0.1", 3050, "C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"servidor:C:\\DADOS\\X.BD", "servidor", 3050, "C:\\DADOS\\X.BD"},
        {"127.0.0.1/3051:/var/db/x.fdb", "127.0.0.1", 3051, "/var/db/x.fdb"},
        {"c:\\dados\\x.bd", "127.0.0.1", 3050, "c:\\dados\\x.bd"},
        {"/var/db/x.fdb", "127.0.0.1", 3050, "/var/db/x.fdb"},
    };
    for (const DatabaseStringCase& c : cases) {
        SqlConnectionSettings settings;
        settings.setDatabaseString(c.text);
        EXPECT_EQ(settings.host, c.host) << c.text;
        EXPECT_EQ(settings.port, c.port) << c.text;
        EXPECT_EQ(settings.database, c.database) << c.text;
    }
    // These strings are refused: an empty port, a port above 65535, and a port with a letter in
    // it.
    for (const char* bad : {"h/:x", "h/99999:x", "h/30a:x"}) {
        SqlConnectionSettings settings;
        EXPECT_THROW(settings.setDatabaseString(bad), ESQLError) << bad;
    }
}

TEST(ParameterBlock, LongValuesAreChunkedAndOverlongItemsRefused) {
    std::string key(300, 'A');
    ParameterBlock block;
    block.chunked(7, key);
    const std::string& bytes = block.bytes();
    // The 300 bytes are split into two items with tag 7. The first holds a length of 255, a
    // sequence byte 0 and 254 key bytes. The second, at offset 257, holds a length of 47, a
    // sequence byte 1 and the remaining 46 bytes.
    ASSERT_EQ(bytes.size(), 2u + 255 + 2 + 47);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x07\xFF\x00", 3));
    EXPECT_EQ(bytes.substr(257, 3), std::string("\x07\x2F\x01", 3));
    // A length byte cannot express 256, so a single text item of that size is refused.
    EXPECT_THROW(ParameterBlock().text(1, std::string(256, 'x')), std::length_error);
}

TEST(ServerMessages, UnknownCodesKeepTheirArguments) {
    // A code with no known text becomes "Error code" plus its number. Its arguments still follow,
    // each on its own "-" line.
    EXPECT_EQ(ServerMessageText({{335544569, {}}, {335544436, {"-204"}}, {336397208, {"1", "15"}}}),
              "Dynamic SQL Error\n-SQL error code = -204\n-Error code 336397208\n-1\n-15");
}

}  // namespace
