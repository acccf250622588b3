// The cipher of encrypted tables: what the original software wrote reads
// back, enciphering undoes deciphering, and a file cut inside a piece gives
// back only the bytes that survive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/BlockCipher.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/TableFacts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a string from a fixed-width Alpha field. It stops at the first zero byte or after width
// bytes, whichever comes first, so a field filled to its full width still gives back all its
// bytes.
std::string AlphaAt(const testsupport::Record& record, size_t at, size_t width) {
    return std::string(reinterpret_cast<const char*>(&record[at]),
                       strnlen(reinterpret_cast<const char*>(&record[at]), width));
}

TEST(BlockCipher, ReadsTheTablesTheOriginalSoftwareEncrypted) {
    const auto records = testsupport::ChainRecords(testsupport::FixturePath("encrypt/encrypted.db"));
    ASSERT_EQ(records.size(), 4u);
    const char* texts[] = {"Value 1", "Value 2", "Value 3", "Last one"};
    for (size_t i = 0; i < 4; ++i) {
        // Each record opens with the 4-byte AutoInc field, numbered from 1, so record i must read
        // i + 1. The 30-byte text follows at offset 4.
        EXPECT_EQ(engine::paradox::ReadRecordInt(&records[i][0], 4), int64_t(i + 1));  // the AutoInc field
        EXPECT_EQ(AlphaAt(records[i], 4, 30), texts[i]);
    }
    // Level 3.5: the key sits in the old place of the header.
    const auto level35 = testsupport::ChainRecords(testsupport::FixturePath("encrypt/encrypted35.db"));
    ASSERT_EQ(level35.size(), 2u);
    EXPECT_EQ(AlphaAt(level35[1], 8, 30), "Test2");
    // No crypt information sits between the names and the field numbers.
    for (const auto& [table, order] :
         {std::pair{"encrypt/encrypted.db", "ascii"}, {"encrypt/encryptedmemo.db", "ANSII850"}}) {
        // Each table's header is parsed on its own, and the sort order name must come out exact
        // for both the plain and the memo table.
        engine::paradox::TableFacts facts;
        ASSERT_EQ(engine::paradox::ReadTableFacts(testsupport::FixturePath(table), facts),
                  engine::paradox::FactsResult::Ok);
        EXPECT_EQ(facts.header.sortOrderName, order) << table;
    }
}

TEST(BlockCipher, EncipheringUndoesDecipheringForAnyKeyBlockAndSize) {
    uint32_t seed = 99;
    // A linear congruential generator with a fixed seed gives the same plaintext on every run.
    // Shifting right by 8 drops the low bits, which repeat with short periods.
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (uint32_t key : {0x0A25E09Au, 0x00000001u, 0xFFFFFFFFu, 0x12345678u}) {
        for (uint32_t number : {1u, 2u, 255u, 256u, 257u, 65535u}) {
            for (size_t size : {1024u, 2048u, 4096u, 16384u, 32768u}) {
                Bytes plain(size);
                for (uint8_t& b : plain) b = uint8_t(random());
                Bytes block = plain;
                const engine::paradox::BlockCipher cipher(key);
                cipher.encipher(block.data(), size, number);
                // Enciphering must change the block, so a cipher that did nothing could not pass
                // the round trip below.
                EXPECT_NE(block, plain);
                // decipher returns how many bytes it turned back to plain. For a whole block that
                // is the full size.
                EXPECT_EQ(cipher.decipher(block.data(), size, number), size);
                EXPECT_EQ(block, plain) << key << " " << number << " " << size;
            }
        }
    }
}

TEST(BlockCipher, AFileCutInsideAPieceGivesBackOnlyWhatSurvives) {
    const engine::paradox::BlockCipher cipher(0x0A25E09Au);
    Bytes plain(1024);
    // The pattern i * 7 + 1 wraps modulo 256, so byte 37 holds 260 - 256 = 4.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 + 1);
    Bytes enciphered = plain;
    cipher.encipher(enciphered.data(), enciphered.size(), 3);
    size_t previous = 0;
    // Every length from 256 to 512 is tried. decipher may return any count between 256 and the
    // cut, but the count must never drop as the cut grows, and every byte it returns must match
    // the plain text.
    for (size_t cut = 256; cut <= 512; ++cut) {
        Bytes held(enciphered.begin(), enciphered.begin() + long(cut));
        const size_t plainBytes = cipher.decipher(held.data(), cut, 3);
        ASSERT_GE(plainBytes, 256u);  // the first piece is whole
        ASSERT_LE(plainBytes, cut);
        EXPECT_GE(plainBytes, previous) << "more of the file never gives back less";
        EXPECT_TRUE(std::equal(held.begin(), held.begin() + long(plainBytes), plain.begin())) << cut;
        previous = plainBytes;
    }
    // The last pass is cut 512, where all 512 held bytes come back.
    EXPECT_EQ(previous, 512u);
}

}  // namespace
