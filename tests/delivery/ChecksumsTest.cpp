#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TextCase.h"
#include "base/Md5.h"
#include "crash/config/Crc16Xmodem.h"

namespace {

using testsupport::TextCase;

TEST(Crc16Xmodem, KnownValues) {
    std::string everyByte;
    for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
    EXPECT_EQ(faultra::Crc16Xmodem("123456789"), 0x31C3);  // the published check value
    EXPECT_EQ(faultra::Crc16Xmodem("A"), 0x58E5);
    EXPECT_EQ(faultra::Crc16Xmodem(everyByte), 0x7E55);
    EXPECT_EQ(faultra::Crc16Xmodem(""), 0);
}

std::string Hex(const base::Md5Digest& digest) {
    std::string hex;
    char digits[3];
    for (const auto byte : digest) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

TEST(Md5, RfcTestSuite) {
    const TextCase suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& entry : suite) EXPECT_EQ(Hex(base::Md5(entry.input)), entry.expected) << entry.input;
}

}  // namespace
