#include <gtest/gtest.h>

#include <string>

#include "crash/delivery/web/WebAddress.h"

namespace {

TEST(WebAddress, PiecesOfTheAddressesTheChannelsBuild) {
    const struct {
        std::string text, scheme, user, password, host, path;
        int port;
    } cases[] = {
        {"http://bugs.farmacia.test/mantis", "http", "", "", "bugs.farmacia.test", "mantis", 0},
        {" https://suporte:s3nha@bugs.farmacia.test/bt/mantis/:8443 ", "https", "suporte", "s3nha",
         "bugs.farmacia.test", "bt/mantis/", 8443},
        {"127.0.0.1:3128", "", "", "", "127.0.0.1", "", 3128},
        {"proxy.local", "", "", "", "proxy.local", "", 0},
        {"usuario:@proxy.local:8080", "", "usuario", "", "proxy.local", "", 8080},
        {"http://bugs.test/upload.cgi?x=1", "http", "", "", "bugs.test", "upload.cgi?x=1", 0},
        // The port goes last: one written after the host is read as a user name.
        {"http://bugs.test:81/mantis", "http", "bugs.test", "", "81", "mantis", 0},
        {"", "", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        faultra::TWebAddress address;
        ASSERT_TRUE(faultra::ParseWebAddress(c.text, address)) << c.text;
        EXPECT_EQ(address.scheme, c.scheme) << c.text;
        EXPECT_EQ(address.user, c.user) << c.text;
        EXPECT_EQ(address.password, c.password) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.path, c.path) << c.text;
        EXPECT_EQ(address.hasPort, c.port != 0) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST(WebAddress, APortTooLongForANumberFailsTheParse) {
    faultra::TWebAddress address;
    EXPECT_FALSE(faultra::ParseWebAddress("http://bugs.test/x:99999999999", address));
}

}  // namespace
