/*
 * Tests the decoder for names stored in JDBG debug data and the scanner that maps a code offset to
 * a unit, routine, line and source file. Blobs come from JdbgWriter or are edited by hand, header
 * bytes and checksum included, to reach the validation and bounds paths. Each scanner is built
 * from its bytes, and ValidFormat is checked before lookups; blobs it rejects must give empty
 * answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/debuginfo/foreign/BinDebugNames.h"
#include "crash/debuginfo/foreign/BinDebugScanner.h"
#include "ReaderAnswers.h"
#include "writers/JdbgWriter.h"
#include "writers/SampleProgram.h"

namespace faultra {
namespace {

using testsupport::JdbgWriter;

// Decoding starts at offset 0 of the stored bytes.
std::string Decode(const std::vector<uint8_t>& stored) { return DecodeBinDebugName({stored.data(), stored.size()}, 0); }

TEST(BinDebugNames, DecodesEveryStoredForm) {
    const struct {
        std::vector<uint8_t> stored;
        std::string name;
    } cases[] = {
        {testsupport::JdbgMaskedName("Unit1.pas"), "Unit1.pas"},
        // 0xAA is kept as it is rather than masked into the terminator.
        {testsupport::JdbgMaskedName("a\xAA" "b"), "a\xAA" "b"},
        {testsupport::JdbgPackedName("TForm1_Click09az"), "TForm1_Click09az"},
        {testsupport::JdbgPackedName("@HandleFinally"), "@HandleFinally"},
        // Codes by hand: "A" (11) then "z" (62), bits 0-5 and 6-11.
        {{11 | (62 & 3) << 6, 62 >> 2, 0}, "Az"},
        // Data ending inside a name ends the name.
        {{1, 'x' ^ 0xAA, 'y' ^ 0xAA}, "xy"},
        {{11 | (11 & 3) << 6}, "A"},
        {{}, ""},
    };
    // Every stored form must decode back to the text it was written from, and empty input gives an
    // empty name.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.stored), c.name);
}

TEST(BinDebugNames, StopsAtTheLongestName) {
    std::string longName(300, 'q');
    // Both stored forms cut a 300-character name to 255.
    EXPECT_EQ(Decode(testsupport::JdbgMaskedName(longName)), std::string(255, 'q'));
    EXPECT_EQ(Decode(testsupport::JdbgPackedName(longName)), std::string(255, 'q'));
}

TEST(BinDebugScanner, AnswersUnitRoutineLineAndFileAcrossTheSample) {
    TQXBinDebugScanner scanner(testsupport::SampleJdbg());
    ASSERT_TRUE(scanner.ValidFormat());
    // Units have no end: everything from a unit's start on belongs to it.
    testsupport::ExpectReaderAnswers(scanner, {
        {0x000, "Main", "Main.Start", 0, 10, 0, "Main.pas"},
        {0x03F, "Main", "Main.Start", 0x3F, 12, 0x1F, "Main.pas"},
        {0x0FF, "Main", "TForm1.Click", 0xBF, 21, 0xAF, "Main.pas"},
        {0x100, "Tools", "Tools.Sum", 0, 5, 0, "Tools.pas"},
        {0x5000, "Tools", "Tools.Sum", 0x4F00, 7, 0x4EE0, "Tools.pas"},
    });
}

TEST(BinDebugScanner, EntriesOfThePreviousUnitAreNotAnswered) {
    JdbgWriter writer;
    writer.form = testsupport::JdbgNameForm::Masked;
    writer.units = {{0x10, "First"}, {0x80, "Second"}};
    writer.sourceFiles = {{0x10, "first.pas"}};
    writer.routines = {{0x20, "First", "Only"}};
    writer.lines = {{0x20, 7}};
    TQXBinDebugScanner scanner(writer.Build());
    uint32_t into = 0;
    // 0x70 lies after First's routine at 0x20 and before Second at 0x80, so the routine is still
    // found there; from 0x90 on, in Second, First's routine, line and file are not reported.
    EXPECT_EQ(scanner.RoutineName(0x70, into), "First.Only");
    EXPECT_EQ(scanner.UnitName(0x90), "Second");
    EXPECT_EQ(scanner.RoutineName(0x90, into), "");
    EXPECT_EQ(scanner.LineNumber(0x90, into), 0u);
    EXPECT_EQ(scanner.SourceFile(0x90), "");
    // Before the first unit nothing is known.
    EXPECT_EQ(scanner.UnitName(0x0F), "");
    EXPECT_EQ(scanner.RoutineName(0x0F, into), "");
}

TEST(BinDebugScanner, DifferencesMayGoBackwards) {
    JdbgWriter writer;
    writer.units = {{0x200, "High"}, {0x100, "Low"}};
    TQXBinDebugScanner scanner(writer.Build());
    // The last unit in table order that starts at or before the offset.
    EXPECT_EQ(scanner.UnitName(0x250), "Low");
    EXPECT_EQ(scanner.UnitName(0x150), "Low");
    // 0x0FF lies before both unit starts.
    EXPECT_EQ(scanner.UnitName(0x0FF), "");
}

std::vector<uint8_t> Header36() {
    std::vector<uint8_t> blob(36, 0);
    blob[0] = 'J', blob[1] = 'D', blob[2] = 'B', blob[3] = 'G', blob[4] = 1;
    // Fields at 5, 9, 13, 17 and 21 get 36, the blob's own length, in their low byte, so all five
    // tables are empty.
    for (size_t field = 5; field <= 21; field += 4) blob[field] = 36;  // every table at the end
    return blob;
}

TEST(BinDebugScanner, ValidatesSizeSignatureVersionAndChecksum) {
    auto good = testsupport::SampleJdbg();
    auto withByte = [&](size_t at, uint8_t value) {
        auto copy = good;
        copy[at] = value;
        return copy;
    };
    auto shorter = good;
    shorter.resize(good.size() - 1);
    auto longer = good;
    longer.insert(longer.end(), {0, 0, 0, 0});  // changes the word sum
    JdbgWriter unchecked;
    unchecked.withChecksum = false;
    unchecked.units = {{0, "Any"}};
    auto uncheckedBlob = unchecked.Build();
    uncheckedBlob[30] ^= 0x55;  // a checksum that is not asked for is not tested
    auto corruptedLate = good;
    corruptedLate[good.size() - 1] ^= 1;

    const struct {
        const char* what;
        std::vector<uint8_t> blob;
        bool valid;
    } cases[] = {
        {"sample", good, true},
        {"36-byte header", Header36(), true},
        {"no checksum", uncheckedBlob, true},
        {"length not a multiple of 4", shorter, false},
        {"zero words appended keep the sum", longer, true},
        {"bad signature", withByte(3, 'H'), false},
        {"version 2", withByte(4, 2), false},
        {"checksum off by one", withByte(29, good[29] ^ 1), false},
        {"data changed after the checksum", corruptedLate, false},
        {"32 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 32), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        TQXBinDebugScanner scanner(c.blob);
        EXPECT_EQ(scanner.ValidFormat(), c.valid) << c.what;
        // A rejected blob must answer nothing for any lookup.
        if (!c.valid) {
            EXPECT_EQ(scanner.UnitName(0x10), "") << c.what;
        }
    }
}

TEST(BinDebugScanner, HeaderWithoutTablesPlacesNothing) {
    TQXBinDebugScanner scanner(Header36());
    uint32_t into = 0;
    // 0xFFFFFFFF checks that the top of the offset range is handled as well.
    for (uint32_t offset : {0u, 0x100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(scanner.UnitName(offset), "");
        EXPECT_EQ(scanner.RoutineName(offset, into), "");
        EXPECT_EQ(scanner.LineNumber(offset, into), 0u);
    }
}

TEST(BinDebugScanner, TablesCutShortAndNamesOutsideTheDataEndQuietly) {
    JdbgWriter writer;
    writer.units = {{0x10, "Kept"}};
    auto blob = writer.Build();
    // A name index far past the pool and a table without its end value.
    std::vector<uint8_t> table;
    testsupport::AppendJdbgNumber(table, 0x10);
    testsupport::AppendJdbgNumber(table, 0x7FFFFFF0);
    testsupport::AppendJdbgNumber(table, 0x10);
    size_t at = blob.size();
    blob.insert(blob.end(), table.begin(), table.end());
    while (blob.size() % 4) blob.push_back(0x80);  // an unfinished number
    // The first table field, bytes 5 to 8, low byte first, is pointed at the appended table.
    for (int i = 0; i < 4; ++i) blob[5 + i] = static_cast<uint8_t>(at >> (8 * i));
    blob[33] = 1;
    // The checksum is recomputed after the edits and stored low byte first at bytes 29 to 32, so
    // the blob stays valid and only the table contents are at fault.
    uint32_t sum = testsupport::JdbgChecksum(blob);
    for (int i = 0; i < 4; ++i) blob[29 + i] = static_cast<uint8_t>(sum >> (8 * i));

    TQXBinDebugScanner scanner(blob);
    ASSERT_TRUE(scanner.ValidFormat());
    EXPECT_EQ(scanner.UnitName(0x20), "");  // the unit exists but its name does not
    uint32_t into = 0;
    // No routine is answered either, and the lookup returns quietly.
    EXPECT_EQ(scanner.RoutineName(0x20, into), "");
}

}  // namespace
}  // namespace faultra
