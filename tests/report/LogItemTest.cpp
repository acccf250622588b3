/*
 * Checks how a log item lays out numbered sections and labelled values as CR LF text. Items are
 * numbered section.item, and their labels are padded to the longest shown label. The rule under a
 * section header is as long as its longest line, continuation lines included. For example, '  1.2
 * Up Time   : 1 second' gives 26.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/report/text/LogItem.h"

namespace {

struct Item {
    std::string label;
    std::string value;
    bool shown;
};
struct Group {
    std::string label;
    std::vector<Item> items;
};
struct LayoutCase {
    const char* name;
    std::vector<Group> groups;
    std::vector<std::string> lines;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

TEST(LogItem, Layouts) {
    const LayoutCase cases[] = {
        {"labels of different lengths align their values; the rule spans the group",
         {{"Application", {{"Start Date", "Sat", true}, {"Up Time", "1 second", true}}}},
         {"Application:", "--------------------------", "  1.1 Start Date: Sat", "  1.2 Up Time   : 1 second"}},
        {"a hidden item keeps its number",
         {{"Application", {{"Version Number", "1.0", false}, {"Parameters", "-x", true}}}},
         {"Application:", "--------------------", "  1.2 Parameters: -x"}},
        {"an empty group vanishes with its rule and empty line; the next keeps its number",
         {{"Exception", {{"Type", "E", true}}}, {"User", {{"ID", "ana", false}}}, {"Computer", {{"Name", "PC", true}}}},
         {"Exception:", "-------------", "  1.1 Type: E", "", "Computer:", "--------------", "  3.1 Name: PC"}},
        {"the last group empty",
         {{"Exception", {{"Type", "E", true}}}, {"User", {{"ID", "ana", false}}}},
         {"Exception:", "-------------", "  1.1 Type: E"}},
        {"a multi-line value: ':_', '.', and continuation lines under the value column",
         {{"Exception", {{"Message", "Fail: here\n\nnext: line", true}, {"Type", "E", true}}}},
         {"Exception:", "-------------------------", "  1.1 Message: Fail:_here", "               .",
          "               next:_line", "  1.2 Type   : E"}},
        {"a value line ending in a colon is no group header",
         {{"Exception", {{"Message", "first\nsecond:", true}, {"Type", "E", true}}}, {"User", {{"ID", "x", false}}}},
         {"Exception:", "----------------------", "  1.1 Message: first",
          "               second:", "  1.2 Type   : E"}},
    };
    // Each case starts a fresh item built with 0, so its first section is 1. A section whose items
    // are all hidden drops out with its empty line, but still uses up its number.
    for (const LayoutCase& layout : cases) {
        faultra::TLogItem item(0);
        for (const Group& group : layout.groups) {
            item.AddSection(group.label);
            for (const Item& entry : group.items) item.AddItem(entry.label, entry.value, entry.shown);
        }
        EXPECT_EQ(item.Render(), Lines(layout.lines)) << layout.name;
    }
}

// An item built with 7 numbers its first section 8, and an empty label still gets its colon. Clear
// empties the text and resets the section number to 7 and the item number to 0.
TEST(LogItem, FirstSectionAndClear) {
    faultra::TLogItem item(7);
    item.AddSection("Request");
    item.AddItem("", "steps", true);
    EXPECT_EQ(item.Render(), Lines({"Request:", "-------------", "  8.1 : steps"}));
    EXPECT_EQ(item.SectionNo(), 8);
    item.Clear();
    EXPECT_EQ(item.Text(), "");
    EXPECT_EQ(item.SectionNo(), 7);
    EXPECT_EQ(item.ItemNo(), 0);
}

}  // namespace
