/*
 * Checks the name cipher against fixed known answers and then against its own rules. Short input
 * is XORed with an enciphered chain block, and whole blocks are deciphered and then XORed with
 * that chain's start value. It also round-trips every length from 0 to 25 and tests the password
 * check. The block functions change 8 bytes in place under a CipherKey, and the byte functions
 * change a string in place under a password.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "crash/config/NameCipher.h"

using namespace faultra;

namespace {

// Writes two lowercase hex digits per byte, high nibble first, so byte 0xDA gives "da". Reading
// through unsigned char keeps bytes above 0x7F from shifting in sign bits.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) text += {digits[c >> 4], digits[c & 15]};
    return text;
}

// Expected values come from an independent implementation of the cipher.
TEST(NameCipher, MatchesKnownAnswers) {
    EXPECT_EQ(KeyOfPassword("segredo"), (CipherKey{0x40847951, 0x488f9395, 0xf242f30e, 0xd27cdc47}));
    uint8_t block[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    EncipherBlock(block, KeyOfPassword("segredo"));
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(block), 8)), "da086aac600a3bb5");
    DecipherBlock(block, KeyOfPassword("segredo"));
    EXPECT_EQ(std::memcmp(block, "\0\1\2\3\4\5\6\7", 8), 0);

    std::string name = "Main.cpp.Window";  // one whole block and a 7-byte tail
    EncipherBytes(name, "segredo");
    // 15 bytes go in and 30 hex digits (15 bytes) come out, so the cipher keeps the length and
    // needs no padding.
    EXPECT_EQ(Hex(name), "f0272ef964c5fed21ca16efc4a9abd");
    std::string shortName = "Main";
    // An empty password still yields a key, and a 4-byte name, shorter than one block, still
    // changes.
    EncipherBytes(shortName, "");
    EXPECT_EQ(Hex(shortName), "7ddf16cd");
}

TEST(NameCipher, ShortAndWholeBlockRules) {
    const CipherKey key = KeyOfPassword("x");
    uint8_t chain[8];
    // The chain the test expects for short data is an all-0xFF block enciphered under the
    // password's key.
    std::memset(chain, 0xFF, 8);
    EncipherBlock(chain, key);
    std::string shortName = "abc";
    DecipherBytes(shortName, "x");
    // With only 3 bytes the block cipher never runs on the data itself: each byte is just XORed
    // with the matching byte of that enciphered chain.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<uint8_t>(shortName[i]), ("abc"[i] ^ chain[i]));

    std::string block = "ABCDEFGH";
    uint8_t expected[8];
    std::memcpy(expected, block.data(), 8);
    DecipherBlock(expected, key);
    // A whole block is deciphered and then XORed with 0xFF in every byte, which is the all-0xFF
    // start value that a chained mode would use.
    DecipherBytes(block, "x");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(block[i]), expected[i] ^ 0xFF);
}

TEST(NameCipher, EveryLengthRoundTrips) {
    for (size_t length = 0; length <= 25; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i);
        std::string stored = text;
        EncipherBytes(stored, "senha");
        // Length 0 is skipped here because an empty string has nothing to change.
        if (length > 0) EXPECT_NE(stored, text) << length;
        DecipherBytes(stored, "senha");
        EXPECT_EQ(stored, text) << length;
    }
}

TEST(NameCipher, PasswordCheckAcceptsOnlyItsPassword) {
    const auto check = PasswordCheck("segredo");
    EXPECT_TRUE(PasswordAccepted(check.data(), "segredo"));
    // The check is case-sensitive, and a wrong or empty password is rejected.
    EXPECT_FALSE(PasswordAccepted(check.data(), "Segredo"));
    EXPECT_FALSE(PasswordAccepted(check.data(), ""));
    // A check built from the empty password accepts the empty password.
    EXPECT_TRUE(PasswordAccepted(PasswordCheck("").data(), ""));
}

}  // namespace
