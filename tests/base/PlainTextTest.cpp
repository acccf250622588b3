/*
 * Tests the line-break helpers. WithCrLf turns each lone CR or LF into CR LF and keeps existing
 * pairs. SplitCrLfLines drops a final empty line. Trimmed strips blanks and control bytes.
 * TrailingCrLfCount counts only whole CR LF pairs at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/PlainText.h"

namespace {

TEST(PlainText, LoneBreaksBecomePairsAndPairsStay) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb"},       {"a\rb", "a\r\nb"},           {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"}, {"\r\r\n\n", "\r\n\r\n\r\n"}, {"end\r", "end\r\n"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(base::WithCrLf(input), expected) << input;
}

TEST(PlainText, LinesTrimmingAndTrailingBreaks) {
    EXPECT_EQ(base::SplitCrLfLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(base::SplitCrLfLines("a\r\n"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(base::SplitCrLfLines("").empty());
    EXPECT_EQ(base::Trimmed(" \t x y\r\n"), "x y");
    EXPECT_EQ(base::Trimmed(" \x01 "), "");
    EXPECT_EQ(base::TrailingCrLfCount("x\r\n\r\n\r\n"), 3u);
    // The lone LF before the final pair stops the count at 1.
    EXPECT_EQ(base::TrailingCrLfCount("x\n\r\n"), 1u);
    EXPECT_EQ(base::TrailingCrLfCount("\r\n"), 1u);
}

}  // namespace
