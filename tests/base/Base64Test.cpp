/*
 * Tests the Base64 helpers in base in both directions. It checks the RFC 4648 vectors and a round
 * trip of all 256 byte values at three lengths, so each padding ending is covered. It also checks
 * that malformed texts, whether of wrong length, with line breaks, outside the alphabet or with
 * misplaced padding, decode to an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Base64.h"

namespace {

using base::DecodeBase64;
using base::EncodeBase64;

struct Vector {
    const char* bytes;
    const char* text;
};

// RFC 4648, section 10.
const Vector kRfcVectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                              {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};

TEST(Base64, RfcVectorsBothWays) {
    for (const auto& v : kRfcVectors) {
        EXPECT_EQ(base::EncodeBase64(v.bytes), v.text) << v.bytes;
        EXPECT_EQ(base::DecodeBase64(v.text), v.bytes) << v.text;
    }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // The lengths 256, 255 and 254 leave remainders 1, 0 and 2 modulo 3, so they end in two pads,
    // no pad and one pad.
    for (size_t length : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        const std::string part = bytes.substr(0, length);
        const std::string text = base::EncodeBase64(part);
        // Each started group of three bytes gives four characters: 256 bytes give (258 / 3) * 4 =
        // 344.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(base::DecodeBase64(text), part);
    }
    // These bytes encode only to the two alphabet characters beyond letters and digits.
    EXPECT_EQ(base::EncodeBase64("\xFB\xFF\xBF"), "+/+/");
}

TEST(Base64, MalformedTextsDecodeToNothing) {
    const char* const malformed[] = {
        "Zg=", "Zg", "Z", "Zm9vY",          // length not a multiple of 4
        "Zm9v\r\n",                         // line break
        "Zm9v!m9v", "Zm9\xE9",              // outside the alphabet
        "Zg=a", "=Zm9", "Z===", "====",     // misplaced padding
        "Zg==Zm9v",                         // padding before the end
    };
    for (const char* text : malformed) EXPECT_EQ(base::DecodeBase64(text), "") << text;
}

}  // namespace
