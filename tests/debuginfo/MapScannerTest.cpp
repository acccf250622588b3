#include <gtest/gtest.h>

#include <string>

#include "crash/debuginfo/foreign/MapScanner.h"
#include "ReaderAnswers.h"
#include "writers/SampleProgram.h"

namespace faultra {
namespace {

TEST(MapScanner, AnswersUnitRoutineLineAndFileAcrossTheSample) {
    auto scanner = TQXMapScanner::FromText(testsupport::SampleMapText());
    testsupport::ExpectReaderAnswers(*scanner, {
        {0x000, "Main", "Main.Start", 0, 10, 0, "Main.pas"},
        {0x01F, "Main", "Main.Start", 0x1F, 11, 0xF, "Main.pas"},
        {0x040, "Main", "Main.TForm1.Click", 0, 20, 0, "Main.pas"},
        {0x0FF, "Main", "Main.TForm1.Click", 0xBF, 21, 0xAF, "Main.pas"},
        // Both segments hold 0x100 (start + length belongs to a segment); the
        // later one wins.
        {0x100, "Tools", "Tools.Sum", 0, 5, 0, "Tools.pas"},
        {0x180, "Tools", "Tools.Sum", 0x80, 7, 0x60, "Tools.pas"},
        {0x181, "", "", 0, 0, 0, ""},
        {0xFFFFF000, "", "", 0, 0, 0, ""},
    });
}

// Every MAP text starts with the segment-class table; without its header
// nothing after it is read.
const std::string kClassHeader = " Start         Length     Name                   Class\r\n\r\n";

std::string DetailedMap(const std::string& segments, const std::string& publics, const std::string& lines) {
    return kClassHeader + "Detailed map of segments\r\n\r\n" + segments + "\r\n  Address  Publics by Name\r\n\r\n" +
           "\r\n  Address         Publics by Value\r\n\r\n" + publics + "\r\n" + lines;
}

TEST(MapScanner, KeepsOnlyLinePairsThatMoveForwardInTheCodeSegment) {
    auto scanner = TQXMapScanner::FromText(DetailedMap(
        " 0001:00000010 00000100 C=CODE M=Unit1\r\n", " 0001:00000010 Unit1.Run\r\n",
        "Line numbers for Unit1(Unit1.pas) segment .text\r\n\r\n"
        "     1 0001:00000010     2 0001:00000030     3 0001:00000020     4 0001:00000030\r\n"
        "     5 0002:00000040     6 0001:00000200     7 0001:00000000     8 0001:00000050\r\n"));
    const struct {
        uint32_t offset, line;
    } cases[] = {{0x10, 1}, {0x2F, 1}, {0x30, 2}, {0x4F, 2}, {0x50, 8}, {0x110, 8}};
    for (const auto& c : cases) {
        uint32_t into = 0;
        EXPECT_EQ(scanner->LineNumber(c.offset, into), c.line) << std::hex << c.offset;
    }
}

TEST(MapScanner, EntriesBelowTheSegmentOfTheOffsetDoNotCount) {
    // The routine at 0x10 and its line lie in the first unit; the second unit
    // has neither.
    auto scanner = TQXMapScanner::FromText(DetailedMap(
        " 0001:00000000 00000040 C=CODE M=First\r\n 0001:00000080 00000040 C=CODE M=Second\r\n",
        " 0001:00000010 First.Only\r\n",
        "Line numbers for First(First.pas) segment .text\r\n\r\n     3 0001:00000010\r\n"));
    uint32_t into = 0;
    EXPECT_EQ(scanner->RoutineName(0x30, into), "First.Only");
    EXPECT_EQ(scanner->UnitName(0x90), "Second");
    EXPECT_EQ(scanner->RoutineName(0x90, into), "");
    EXPECT_EQ(scanner->LineNumber(0x90, into), 0u);
    EXPECT_EQ(scanner->SourceFile(0x90), "");
    EXPECT_EQ(scanner->SegmentStart(0x60), UINT32_MAX);
}

TEST(MapScanner, ReadsEachSectionHeaderOnlyInItsOrder) {
    const struct {
        const char* text;
        const char* unit;
        const char* routine;
    } cases[] = {
        // Publics before the segments: the segments' header is searched
        // first and consumes the publics.
        {"  Address         Publics by Value\r\n\r\n 0001:00000000 Early.Run\r\n\r\n"
         "Detailed map of segments\r\n\r\n 0001:00000000 00000010 C=CODE M=Early\r\n",
         "Early", ""},
        // No segments section: nothing that follows is read.
        {"  Address         Publics by Value\r\n\r\n 0001:00000000 Lost.Run\r\n", "", ""},
        // Header words out of order do not make a header.
        {"segments of map Detailed\r\n 0001:00000000 00000010 C=CODE M=Lost\r\n", "", ""},
        // Module names end at a space or "(", names in parentheses at ")".
        {"Detailed map of segments\r\n 0001:00000000 00000010 C=CODE M=(Odd Name) X\r\n"
         "  Address Publics by Name\r\n  Address Publics by Value\r\n 0001:00000000 Odd.Run(x)\r\n",
         "Odd Name", "Odd.Run"},
        // A tab-separated segment line without a trailing line end.
        {"Detailed map of segments\n\t0001:00000000\t10h\tC=CODE\tM=Tabs", "Tabs", ""},
    };
    for (const auto& c : cases) {
        auto scanner = TQXMapScanner::FromText(kClassHeader + c.text);
        uint32_t into = 0;
        EXPECT_EQ(scanner->UnitName(0x5), c.unit) << c.text;
        EXPECT_EQ(scanner->RoutineName(0x5, into), c.routine) << c.text;
    }
}

TEST(MapScanner, MissingFileLeavesAnEmptyScanner) {
    TQXMapScanner scanner("/nonexistent/folder/Program.map");
    EXPECT_FALSE(scanner.Loaded());
    EXPECT_FALSE(scanner.HasCodeSegments());
    EXPECT_EQ(scanner.UnitName(0), "");
}

}  // namespace
}  // namespace faultra
