/*
 * Checks the report text helpers against the sample report. It covers formatting and reading item
 * values by number, and replacing or inserting items. It also covers splitting a report into its
 * general part, table part and titled sections according to version and layout. The last test cuts
 * a log text into reports while repairing its line breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleReport.h"
#include "crash/config/LogText.h"
#include "crash/config/ReportItemValue.h"
#include "crash/config/StoredReportParts.h"

namespace {

using faultra::ReportItemValue;
using faultra::ReportSection;

TEST(ReportItemValue, ValueRules) {
    // Rules traced by these cases: a one-line value is kept as it is. In a multi-line value every
    // ": " becomes ":_" and each following line starts with a space. An empty or blank line
    // becomes " ", a lone CR becomes CR LF, and a trailing break is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"plain: text", "plain: text"},
        {"a: b\nc: d", "a:_b\r\n c:_d"},
        {"one\r\n\r\n  \r\nfour", "one\r\n .\r\n .\r\n four"},
        {"lone\rbreak", "lone\r\n break"},
        {"ends\r\n", "ends"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(faultra::FormatItemValue(value), expected) << value;
}

TEST(ReportItemValue, ReadsItemsByTheirNumberFollowedByABlank) {
    const std::string report = configtest::SampleReport("4A1F", "3");
    EXPECT_EQ(ReportItemValue(report, "2.8"), "3");  // not 2.18
    EXPECT_EQ(ReportItemValue(report, "2.18"), "not the count");
    EXPECT_EQ(ReportItemValue(report, "2.7"), "4A1F");
    EXPECT_EQ(ReportItemValue(report, "1.2"), "-x \"a b\"");
    // Reading undoes the formatting: continuation lines lose their indent and ":_" turns back into
    // ": ".
    EXPECT_EQ(ReportItemValue(report, "2.6"), "first line has a colon: here\r\nsecond <line> & \"quoted\"");
    EXPECT_EQ(ReportItemValue(report, "2.9"), "");
    EXPECT_EQ(ReportItemValue(report, "9.1"), "");
}

TEST(ReportItemValue, ReplacesAValueInPlace) {
    std::string report = configtest::SampleReport("4A1F", "3");
    const std::string expected = configtest::SampleReport("4A1F", "12");
    ASSERT_TRUE(faultra::SetReportItemValue(report, "2.8", "12", "Count"));
    EXPECT_EQ(report, expected);

    ASSERT_TRUE(faultra::SetReportItemValue(report, "2.6", "short: now\nand two", "Message"));
    // The continuation line is indented to the column where the value starts, 17 characters after
    // the start of "  2.6 Message  : ".
    EXPECT_NE(report.find("  2.6 Message  : short:_now\r\n                 and two\r\n  2.7 ID"), std::string::npos);
    EXPECT_EQ(ReportItemValue(report, "2.6"), "short: now\r\nand two");
}

TEST(ReportItemValue, InsertsAMissingItemAfterTheLastOfItsGroup) {
    std::string report = configtest::SampleReport("4A1F");
    ASSERT_TRUE(faultra::SetReportItemValue(report, "1.4", "2", "Up"));
    // The new item goes after 1.2, the last item of group 1, before the blank line that ends the
    // group. Its label is padded to the group's colon column.
    EXPECT_NE(report.find("  1.2 Parameters : -x \"a b\"\r\n  1.4 Up         : 2\r\n\r\nException:"),
              std::string::npos);
    EXPECT_EQ(ReportItemValue(report, "1.4"), "2");
    // No group 7 exists to insert into, and a name with no item number is refused.
    EXPECT_FALSE(faultra::SetReportItemValue(report, "7.1", "x", "Nowhere"));
    EXPECT_FALSE(faultra::SetReportItemValue(report, "nolabel", "x", "Nowhere"));
}

TEST(StoredReportParts, PartsByLayout) {
    const std::string report = configtest::SampleReport("4A1F");
    EXPECT_EQ(faultra::ReportVersion(report), "6.0.20");
    EXPECT_FALSE(faultra::ReportOlderThan(report, 6, 0));
    EXPECT_TRUE(faultra::ReportOlderThan("FaultraLog 5.9.1\r\n", 6, 0));

    const std::string general = faultra::GeneralPartOf(report);
    EXPECT_EQ(general.substr(0, 19), "FaultraLog 6.0.20\r\n");
    // The general part ends with its last item line; 32 is that line's length including CR LF.
    EXPECT_EQ(general.substr(general.size() - 32), "  2.18 Extra   : not the count\r\n");

    const std::string table = faultra::TablePartOf(report);
    EXPECT_EQ(table.substr(0, 3), "---");
    EXPECT_EQ(table.find("Call Stack"), std::string::npos);
    EXPECT_EQ(table.substr(table.size() - 6), "----\r\n");
    EXPECT_NE(table.find("|00402000|"), std::string::npos);

    const std::pair<ReportSection, std::string> firstLines[] = {
        {ReportSection::CallStack, "Call Stack Information:"},
        {ReportSection::Modules, "Modules Information:"},
        {ReportSection::Processes, "Processes Information:"},
        {ReportSection::Assembler, "Assembler Information:"},
        {ReportSection::Cpu, "Registers:"},
    };
    for (const auto& [section, title] : firstLines) {
        const std::string text = faultra::SectionOf(report, section);
        // Each section must be longer than its title, the CR LF and a few characters, so it has a
        // body.
        ASSERT_GT(text.size(), title.size() + 4) << title;
        EXPECT_EQ(text.substr(0, title.size() + 2), title + "\r\n") << title;
        // Sections carry none of the blank lines that separate them.
        EXPECT_NE(text.substr(text.size() - 4), "\r\n\r\n") << title;
    }
    // Replaces the first 17 characters, the name and "6.0.20", with an older version. In that
    // layout no modules section is found, but the call stack still is.
    const std::string older = "FaultraLog 5.0.1" + report.substr(17);
    EXPECT_EQ(faultra::SectionOf(older, ReportSection::Modules), "");
    EXPECT_EQ(faultra::SectionOf(older, ReportSection::CallStack).substr(0, 11), "Call Stack ");
}

TEST(LogText, SplitsReportsAndRepairsLineBreaks) {
    const std::string first = configtest::SampleReport("0001");
    const std::string second = configtest::SampleReport("0002");
    std::string lone = first;
    // Erases the CR of each CR LF, leaving lone LF breaks. The next search starts one past the LF
    // that now sits at that position.
    for (size_t at = lone.find("\r\n"); at != std::string::npos; at = lone.find("\r\n", at + 1)) lone.erase(at, 1);
    const std::string withoutTable = "Just a note:\r\n-----\r\n  1.1 A : b\r\n\r\n\r\n";
    // Drops four of the closing characters, so the report ends in a single line break.
    const std::string endsInOneBreak = second.substr(0, second.size() - 4);

    // The middle text yields no report of its own. Both reports come back with CR LF breaks and
    // their three closing breaks restored.
    const std::vector<std::string> reports = faultra::SplitLogText(lone + withoutTable + "\r\n\r\n" + endsInOneBreak);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], first);
    EXPECT_EQ(reports[1], second);
    EXPECT_TRUE(faultra::SplitLogText(withoutTable).empty());
    EXPECT_TRUE(faultra::SplitLogText("-\r\n|").empty());
    // Five LF endings collapse to three CR LF, and a text with no ending is padded to three.
    EXPECT_EQ(faultra::StoredReport("a\r\n-\r\n|x|\n\n\n\n\n"), "a\r\n-\r\n|x|\r\n\r\n\r\n");
    EXPECT_EQ(faultra::StoredReport("a\r\n-\r\n|x|"), "a\r\n-\r\n|x|\r\n\r\n\r\n");
}

}  // namespace
