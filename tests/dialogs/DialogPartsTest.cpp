#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "crash/dialogs/DialogPages.h"
#include "crash/dialogs/PageRtf.h"
#include "crash/dialogs/SourceLocation.h"

namespace {

using faultra::DialogPage;
using faultra::PageRtf;
using faultra::RtfPage;

// The coloured body of one page, without the header and the closing brace.
std::string Body(RtfPage page, const std::string& section, int tabTwips = 0) {
    const std::string rtf = PageRtf(page, section, {0, "Lucida Console", 8, tabTwips});
    const size_t start = rtf.find("\\f0\\fs16\r\n");
    EXPECT_NE(start, std::string::npos) << rtf;
    return rtf.substr(start + 10, rtf.size() - start - 11);
}

TEST(PageRtf, WrapsTheBodyInTheFontAndColourTables) {
    const std::string rtf = PageRtf(RtfPage::General, "", {0, "Lucida Console", 8, 0});
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 "
                        "Lucida Console;}}\r\n{\\colortbl ;\\red0\\green100\\blue100;",
                        0),
              0u)
        << rtf;
    EXPECT_EQ(rtf.substr(rtf.size() - 11), "\\f0\\fs16\r\n}");
}

// The general page: the title teal and bold, headings bold dark grey, rules
// dark grey; an item's number red, its label black, its value blue; braces
// and backslashes kept as text.
TEST(PageRtf, GeneralLinesAreColouredByWhatTheyAre) {
    EXPECT_EQ(Body(RtfPage::General,
                   "FaultraLog 6.0.20\r\n"
                   "Exception:\r\n"
                   "-----\r\n"
                   "  2.4 Message  : Access violation\r\n"
                   "  2.5 Path     : C:\\{x}\r\n"
                   "plain\r\n"),
              "\\cf1\\b FaultraLog 6.0.20\\par\\b0\r\n"
              "\\cf3\\b Exception:\\par\\b0\r\n"
              "\\cf3 -----\\par\r\n"
              "\\cf5   2.4\\cf2  Message  :\\cf4  Access violation\\par\r\n"
              "\\cf5   2.5\\cf2  Path     :\\cf4  C:\\\\\\{x\\}\\par\r\n"
              "plain\\par\r\n");
}

// The assembler page: address red, mnemonic bold blue, operands green,
// comment grey; a comment line only grey.
TEST(PageRtf, AssemblerColumnsAreColoured) {
    EXPECT_EQ(Body(RtfPage::Assembler, "00403318 MOV EAX,1 ;x\r\n; Source\r\n00403320 RET\r\n"),
              "\\cf5 00403318 \\cf4\\b MOV\\b0\\cf7  EAX,1 \\cf6 ;x\\par\r\n"
              "\\cf6 ; Source\\par\r\n"
              "\\cf5 00403320 \\cf4\\b RET\\par\\b0\r\n");
}

// Register values blue, names black; the two headings over the stack and
// the memory dump bold on one tab stop.
TEST(PageRtf, CpuRegistersAndHeadings) {
    const std::string body = Body(RtfPage::Cpu,
                                  "Registers:\r\n---\r\nEAX: 00000001   EDI: 00000000\r\n\r\n\r\n\r\n\r\n"
                                  "Stack:               Memory Dump:\r\n",
                                  1905);
    EXPECT_NE(body.find("\\cf3\\b Registers:\\par\\cf2\\b0\r\n\\cf3 ---\\par\\cf2\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("EAX: \\cf4 00000001\\cf2    EDI: \\cf4 00000000\\cf2 \\par"), std::string::npos) << body;
    EXPECT_NE(body.find("\\pard\\tx1905\\cf3\\b Stack:\\tab Memory Dump:\\par\\cf2\\b0"), std::string::npos) << body;
}

// Without the modules sections (or the CPU sections) their two tabs are
// left out and the later ones move up by two.
TEST(PageTabs, PositionsSkipTheSectionsTheReportLacks) {
    const struct {
        bool modules;
        bool cpu;
        int tabs;
        DialogPage atTwo;
    } cases[] = {
        {true, true, 6, DialogPage::Modules},
        {false, true, 4, DialogPage::Assembler},
        {true, false, 4, DialogPage::Modules},
        {false, false, 2, DialogPage::General},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.modules) + std::to_string(c.cpu));
        const faultra::PageTabs tabs{c.modules, c.cpu};
        int shown = 0;
        for (int page = 0; page < faultra::kDialogPageCount; ++page) {
            if (!tabs.Shown(static_cast<DialogPage>(page))) continue;
            EXPECT_EQ(tabs.PositionOf(static_cast<DialogPage>(page)), shown);
            EXPECT_EQ(tabs.PageAt(shown), static_cast<DialogPage>(page));
            ++shown;
        }
        EXPECT_EQ(shown, c.tabs);
        EXPECT_EQ(tabs.PageAt(2), c.atTwo);
    }
}

int32_t IntAt(const faultra::SourceLocationRecord& record, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, record.data() + at, 4);
    return value;
}

TEST(SourceLocation, LineAndOffsetComeFromTheLineCell) {
    const struct {
        const char* cell;
        int32_t line;
        int32_t offset;
    } cases[] = {{"123[4]", 123, 4}, {"57", 57, -1}, {"123[4", 123, -1}, {"8[]", 8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto record = faultra::SourceLocationOf("00000010", "LabRun.cpp", "TLab", "Raise", c.cell);
        EXPECT_EQ(IntAt(record, 360), c.line);
        EXPECT_EQ(IntAt(record, 364), c.offset);
        EXPECT_EQ(record[0], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 90), "LabRun.cpp");
        EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 180), "TLab");
        EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 270), "Raise");
        EXPECT_EQ(IntAt(record, 368), 0) << "no module holds that address";
    }
}

}  // namespace
