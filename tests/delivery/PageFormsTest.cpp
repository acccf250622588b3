#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "crash/delivery/web/PageForms.h"

namespace {

using faultra::InputValue;
using faultra::OptionValue;
using faultra::SelectedValue;
using faultra::TextAreaText;

// A page as trackers write it, line breaks already made blanks.
const std::string kPage =
    "<form action=\"bug_update.php\"> <INPUT type=\"hidden\" name=\"token\" value=\"\"/>"
    " <input type=hidden name=token value='a b&amp;c'/> <input name = \"username\" value = \"x\">"
    " <input type=\"text\" name=\"summary\" value=\"[v1.0 - 2]: E &quot;x&quot; &#40;1&#41;\" />"
    " <input name=\"odd\" value=\"a>b\"> <input type=\"text\" name=\"name\" value=\"only the name\">"
    " <textarea name=\"description\" cols=\"80\">  Linha &lt;um&gt;  </textarea>"
    " <select name=\"status\"><option value=\"10\">new</option><option value=\"80\" selected=\"selected\">"
    "resolved</option></select>"
    " <Select Name=\"handler_id\"><option value=\"0\"></option><option value=\"7\">Jo&atilde;o Silva</option>"
    "<option value=\"9\" >  ana  </option></Select>"
    " <select name=\"priority\"><option value=\"1\">low<option value=\"2\">high</select>"
    " <select name=\"loose\"><option value=\"q\" class=\"unselected\">q</option></select></form>";

TEST(PageForms, InputsAreReadByNameWithQuotesAndEntities) {
    const struct {
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"TOKEN", "a b&c"},  // the first input of that name with a value
        {"username", "x"},         {"summary", "[v1.0 - 2]: E \"x\" (1)"}, {"odd", "a>b"}, {"name", "only the name"},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(InputValue(kPage, c.name), c.value) << c.name;
}

TEST(PageForms, TextAreasSelectsAndOptions) {
    EXPECT_EQ(TextAreaText(kPage, "description"), "Linha <um>");
    EXPECT_EQ(TextAreaText(kPage, "summary"), std::nullopt);
    EXPECT_EQ(SelectedValue(kPage, "status"), "80");
    EXPECT_EQ(SelectedValue(kPage, "handler_id"), "");
    EXPECT_EQ(SelectedValue(kPage, "loose"), "");
    EXPECT_EQ(SelectedValue(kPage, "summary"), std::nullopt);
    EXPECT_EQ(OptionValue(kPage, "handler_id", "jo silva"), "7");
    EXPECT_EQ(OptionValue(kPage, "handler_id", "ANA"), "9");
    EXPECT_EQ(OptionValue(kPage, "handler_id", "pedro"), "");
    EXPECT_EQ(OptionValue(kPage, "priority", "low"), "1");
    EXPECT_EQ(OptionValue(kPage, "priority", "high"), "2");
    EXPECT_EQ(OptionValue(kPage, "project", "x"), std::nullopt);
}

TEST(PageForms, NumbersAfterMarkers) {
    const std::string list = "<a href=\"show_bug.cgi?id=17\">17</a> <a href='SHOW_BUG.CGI?ID=23&x=1'>";
    EXPECT_EQ(faultra::NumberAfter(list, "show_bug.cgi?id="), "17");
    EXPECT_EQ(faultra::NumberAfter(list, "show_bug.cgi?id=", 2), "23");
    EXPECT_EQ(faultra::NumberAfter(list, "show_bug.cgi?id=", 3), "");
    EXPECT_EQ(faultra::NumberAfter("ixBug=5", "ixBug="), "5");
}

TEST(PageForms, CountedTitles) {
    const struct {
        const char* title;
        std::optional<std::string> counted;
    } cases[] = {
        {"[v1.2.0.0 - 1]: EExample (3F2A)", "[v1.2.0.0 - 2]: EExample (3F2A)"},
        {"[v1.0 - 9998]: E (1)", "[v1.0 - 9999]: E (1)"},
        {"[v1.0 - 9999]: E (1)", std::nullopt},
        {"[v1.0 - x]: E (1)", "[v1.0 - x]: E (1)"},
        {"Title - 41", "Title - 42"},
        {"no counter", "no counter"},
    };
    for (const auto& c : cases) EXPECT_EQ(faultra::CountedTitle(c.title), c.counted) << c.title;
}

TEST(PageForms, JoinedTexts) {
    EXPECT_EQ(faultra::JoinTexts("Erro.", ""), "Erro.");
    EXPECT_EQ(faultra::JoinTexts("Erro.", "Passos"), "Erro.\r\n\r\n---\r\n\r\nPassos");
}

}  // namespace
