/*
 * Checks the report text builders: the general part with its numbered groups and hidden items, and
 * the full report with groups inserted after the general part. It also covers the titles of
 * switched-off sections, the progress markers, and the folder taken from a path. SomeValues gives
 * item i the value v followed by i, plus a two-line message, so a test can find any item by its
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/config/OptionValues.h"
#include "crash/config/StoredReportParts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/text/GeneralGroups.h"
#include "crash/report/text/PathFolder.h"
#include "crash/report/text/ProcessesTable.h"
#include "crash/report/text/ReportText.h"

namespace {

using faultra::GeneralItem;

faultra::GeneralValues SomeValues() {
    faultra::GeneralValues values;
    for (size_t i = 0; i < faultra::kGeneralItemCount; ++i) values.values[i] = "v" + std::to_string(i);
    values[GeneralItem::Message] = "Access: denied\nat: here";
    return values;
}

// Bit i hides general item i, the one whose value ends in i.
uint64_t Without(std::initializer_list<int> bits) {
    uint64_t items = faultra::AllReportItems;
    for (int bit : bits) items &= ~(uint64_t{1} << bit);
    return items;
}

TEST(GeneralPart, HiddenItemsAndGroups) {
    faultra::TFaultraModuleOptions options("Mendora.exe");
    options.SetReportItems(Without({2, 16, 17, 18, 19, 20}));  // Version Number and the whole User group
    const std::string part = faultra::GeneralPart(SomeValues(), options);
    EXPECT_EQ(part.substr(0, 21), "FaultraLog 6.0.20\r\n\r\n");
    EXPECT_NE(part.find("\r\n  1.4 Parameters      : v3\r\n"), std::string::npos) << part;
    EXPECT_EQ(part.find("1.3 "), std::string::npos);
    EXPECT_EQ(part.find("User:"), std::string::npos);
    EXPECT_NE(part.find("\r\n\r\nActive Controls:\r\n"), std::string::npos);
    EXPECT_NE(part.find("\r\n  4.1 Form Class   : v21\r\n"), std::string::npos);
    // Each ': ' becomes ':_', and the second message line is indented to the value column.
    EXPECT_NE(part.find("  2.6 Message       : Access:_denied\r\n                      at:_here\r\n"),
              std::string::npos);
    EXPECT_EQ(part.substr(part.size() - 23), "  7.6 DHCP      : v46\r\n");
}

TEST(GeneralPart, CompanyComesBeforePrivilegesAndActiveControlsNeedAWindowedProgram) {
    faultra::TFaultraModuleOptions options("Mendora.exe");
    faultra::GeneralValues values = SomeValues();
    // With activeControlsShown off the group is left out, yet the next group is still numbered 5.
    values.activeControlsShown = false;
    const std::string part = faultra::GeneralPart(values, options);
    EXPECT_LT(part.find("3.4 Company"), part.find("3.5 Privileges"));
    EXPECT_EQ(part.find("Active Controls"), std::string::npos);
    EXPECT_NE(part.find("  5.1 Name"), std::string::npos);
}

TEST(ReportText, InsertedGroupsFollowTheGeneralPart) {
    faultra::TFaultraModuleOptions options("Mendora.exe");
    options.SetLogFlags(0);
    faultra::ReportInputs inputs;
    inputs.general = SomeValues();
    faultra::ReportText report = faultra::BuildReportText(inputs, options);
    const std::string general = report.generalPart;
    // Both inserted groups are numbered 8, one past the general part's last group, rather than
    // counting on. Each rule spans the longer of title and lines, e.g. 19 for Custom Information:.
    faultra::InsertReportGroup(report, "Custom Information", {{"Loja", "12"}, {"Caixa", "3"}});
    faultra::InsertReportGroup(report, "Request", {{"", "Abri a tabela."}});
    const std::string inserted =
        "Custom Information:\r\n-------------------\r\n  8.1 Loja : 12\r\n  8.2 Caixa: 3\r\n\r\n"
        "Request:\r\n----------------------\r\n  8.1 : Abri a tabela.\r\n\r\n";
    EXPECT_EQ(report.fullText.substr(0, general.size() + 2 + inserted.size()), general + "\r\n" + inserted);
    EXPECT_EQ(report.fullText.substr(general.size() + 2 + inserted.size(), 24), "Call Stack Information:\r");
    EXPECT_EQ(report.lastReport, report.fullText);
    // generalPart stays as it was built, and GeneralPartOf recovers it from the full text.
    EXPECT_EQ(report.fullText.substr(0, report.generalPart.size() + 3), report.generalPart + "\r\nC");
    EXPECT_EQ(faultra::GeneralPartOf(report.fullText), report.generalPart);
}

TEST(ReportText, SectionsSwitchedOffKeepTheirTitles) {
    faultra::TFaultraModuleOptions options("Mendora.exe");
    options.SetLogFlags(0);
    faultra::ReportInputs inputs;
    // With no inputs, the modules, processes, assembler and CPU sections still end the text with
    // title, rule and empty line.
    const faultra::ReportText report = faultra::BuildReportText(inputs, options);
    const std::string tail =
        "Modules Information:\r\n--------------------\r\n\r\n"
        "Processes Information:\r\n----------------------\r\n\r\n"
        "Assembler Information:\r\n----------------------\r\n\r\n"
        "Registers:\r\n----------\r\n\r\n";
    ASSERT_GT(report.fullText.size(), tail.size());
    EXPECT_EQ(report.fullText.substr(report.fullText.size() - tail.size()), tail);
    EXPECT_EQ(report.assemblerPart, "");
    EXPECT_EQ(report.cpuPart, "Registers:\r\n----------\r\n\r\n");
    for (auto section : {faultra::ReportSection::Modules, faultra::ReportSection::Processes,
                         faultra::ReportSection::Assembler, faultra::ReportSection::Cpu}) {
        EXPECT_NE(faultra::SectionOf(report.fullText, section), "");
    }
}

TEST(ReportText, ProgressMarkersInOrder) {
    faultra::TFaultraModuleOptions options("Mendora.exe");
    options.SetLogFlags(0);
    faultra::ReportInputs inputs;
    std::vector<int> markers;
    inputs.progress = [&markers](int marker) { markers.push_back(marker); };
    faultra::BuildReportText(inputs, options);
    ASSERT_GE(markers.size(), 3u);
    // The first two markers are fixed; the rest lie in 7021..7040 and rise strictly from the third
    // on.
    EXPECT_EQ(markers[0], 702200);
    EXPECT_EQ(markers[1], 702233);
    for (size_t i = 2; i < markers.size(); ++i) {
        EXPECT_GE(markers[i], 7021);
        EXPECT_LE(markers[i], 7040);
        if (i > 2) {
            EXPECT_GT(markers[i], markers[i - 1]);
        }
    }
}

TEST(ReportTables, FoldersOfPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Orventa\\Mendora.exe", "C:\\Orventa"},
        {"C:\\Mendora.exe", "C:\\"},
        {"\\??\\C:\\Windows\\system32\\smss.exe", "C:\\Windows\\system32"},
        {"smss.exe", ""},
        {"\\\\server\\share\\a.exe", "\\\\server\\share"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(faultra::PathFolder(path), folder) << path;
}

}  // namespace
