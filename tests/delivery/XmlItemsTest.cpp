/*
 * Checks XML attribute escaping and how the item tree renders itself as indented CRLF text. One
 * test feeds single strings to EscapeXmlAttribute; the others build trees through Add and
 * AddChild, keep the returned references for later calls, and compare AsText of the root and of a
 * sub-tree before following Parent and Children back through the tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextCase.h"
#include "crash/config/XmlItems.h"

namespace {

using faultra::TXMLItem;
using faultra::TXMLItems;
using testsupport::TextCase;

// Each escaped byte becomes a decimal reference padded to three digits, so "&" gives "&#038;" and
// the byte 0xFF gives "&#255;". The last case shows that path punctuation, blanks and "=" pass
// unchanged.
TEST(XmlAttribute, MarkupControlAndHighBytesBecomeThreeDigitReferences) {
    const TextCase cases[] = {
        {"A&B", "A&#038;B"},
        {"line\r\n", "line&#013;&#010;"},
        {"\"'<>", "&#034;&#039;&#060;&#062;"},
        {"é", "&#233;"},
        {std::string("\0\x1F\x7F\xFF", 4), "&#000;&#031;&#127;&#255;"},
        {"C:\\dir/a b=c;#~", "C:\\dir/a b=c;#~"},
    };
    for (const auto& c : cases) EXPECT_EQ(faultra::EscapeXmlAttribute(c.input), c.expected) << c.input;
}

TEST(XmlItems, ElementWithOnlyAttributesIsOneSelfClosingLine) {
    TXMLItems items;
    TXMLItem& line = items.Add("Line");
    line.AddAttribute("ID", "1");
    line.AddAttribute("Label", "A&B");
    EXPECT_EQ(line.AsText(), "<Line ID=\"1\" Label=\"A&#038;B\"/>\r\n");
    EXPECT_EQ(line.Parent(), nullptr);
}

TEST(XmlItems, NestedTreeIndentsTwoBlanksPerLevel) {
    TXMLItems items;
    TXMLItem& doc = items.Add("Doc");
    TXMLItem& log = doc.AddChild("Log");
    log.AddAttribute("Version", "5.0");
    TXMLItem& group = log.AddChild("Group");
    group.AddAttribute("ID", "1");
    TXMLItem& line = group.AddChild("Line");
    line.AddAttribute("ID", "2");
    // SetText content is not escaped: the rendered line keeps "<" and "&" as given, unlike
    // attribute values.
    line.SetText("a < b & c");
    group.AddChild("Empty");
    TXMLItem& cpu = log.AddChild("CPU");
    // An element with both text and children puts the text right after its opening tag and its
    // children on the lines that follow.
    cpu.SetText("text");
    cpu.AddChild("Registers");

    EXPECT_EQ(doc.AsText(),
              "<Doc>\r\n"
              "  <Log Version=\"5.0\">\r\n"
              "    <Group ID=\"1\">\r\n"
              "      <Line ID=\"2\">a < b & c</Line>\r\n"
              "      <Empty/>\r\n"
              "    </Group>\r\n"
              "    <CPU>text\r\n"
              "      <Registers/>\r\n"
              "    </CPU>\r\n"
              "  </Log>\r\n"
              "</Doc>\r\n");
    // A sub-tree renders on its own from the left margin.
    EXPECT_EQ(group.AsText(),
              "<Group ID=\"1\">\r\n"
              "  <Line ID=\"2\">a < b & c</Line>\r\n"
              "  <Empty/>\r\n"
              "</Group>\r\n");
    // Only the root is counted by items, since nested elements live in their parents' Children.
    // Index 1 of log's children is cpu because it was added after group.
    EXPECT_EQ(items.Count(), 1u);
    EXPECT_EQ(log.Children().Count(), 2u);
    EXPECT_EQ(&log.Children()[1], &cpu);
    EXPECT_EQ(line.Parent(), &group);
    EXPECT_EQ(group.Parent(), &log);
    EXPECT_EQ(log.Parent(), &doc);
}

}  // namespace
