#include "crash/delivery/MailExchanger.h"

#include <gtest/gtest.h>

namespace faultra {
namespace {

const std::string kHeader("AA\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00", 12);
const std::string kQuestion(
    "\x08"
    "farmacia\x04test\x00\x00\x0f\x00\x01",
    19);
// Name pointer to the question, type, class, time to live.
std::string Answer(const char* type, const std::string& data) {
    return std::string("\xc0\x0c", 2) + std::string(type, 2) + std::string("\x00\x01\x00\x00\x0e\x10", 6) +
           static_cast<char>(data.size() >> 8) + static_cast<char>(data.size()) + data;
}

TEST(MailExchanger, QueryAsksForTheDomainsMxWithRecursion) {
    EXPECT_EQ(MxQuery("farmacia.test"), std::string("AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12) + kQuestion);
}

TEST(MailExchanger, ReplyNamesTheExchange) {
    struct Case {
        const char* what;
        std::string reply;
        const char* host;
    } cases[] = {
        {"plain labels", kHeader + kQuestion + Answer("\x00\x0f", std::string("\x00\x0a\x02mx\x03net\x00", 10)),
         "mx.net"},
        {"label then a pointer into the question",
         kHeader + kQuestion + Answer("\x00\x0f", std::string("\x00\x0a\x04mail\xc0\x0c", 9)), "mail.farmacia.test"},
        {"first answer not MX, read alike",
         kHeader + kQuestion + Answer("\x00\x05", std::string("\x00\x0a\x02mx\xc0\x0c", 7)), "mx.farmacia.test"},
        {"no answer",
         std::string("AA\x81\x80\x00\x01\x00\x00\x00\x01\x00\x00", 12) + kQuestion +
             Answer("\x00\x06", std::string("\x00\x0a\x02ns\xc0\x0c", 7)),
         ""},
        {"pointer loop", kHeader + kQuestion + Answer("\x00\x0f", std::string("\x00\x0a\xc0\x2d", 4)), ""},
        {"label past the end", kHeader + kQuestion + Answer("\x00\x0f", std::string("\x00\x0a\x3fmx", 5)), ""},
        {"cut in the question", kHeader + kQuestion.substr(0, 7), ""},
        {"header only", kHeader, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MxReplyHost(c.reply), c.host) << c.what;
}

}  // namespace
}  // namespace faultra
