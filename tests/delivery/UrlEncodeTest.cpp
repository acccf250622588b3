#include <gtest/gtest.h>

#include <string>

#include "TextCase.h"
#include "crash/delivery/UrlEncode.h"

namespace {

using testsupport::TextCase;

TEST(UrlEncode, OnlyAsciiLettersAndDigitsStay) {
    const TextCase cases[] = {
        {"a-b c", "a%2Db%20c"},
        {"AZaz09", "AZaz09"},
        {".~_*+/", "%2E%7E%5F%2A%2B%2F"},
        {"ação", "a%E7%E3o"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(faultra::UrlEncode(c.input), c.expected) << c.input;
}

}  // namespace
