/*
 * Checks that ReadDeliverySettings copies only the delivery section of an INI text into
 * faultra::OptionValues. Section and key names match regardless of case, blanks around names and
 * values are trimmed, and ";" lines are skipped. Same-named keys in other sections are ignored,
 * and fields the section does not name keep their values. A wrong line makes the call fail with a
 * message naming the line and the setting, and leaves every value at its default.
 */
#include "app/DeliverySettings.h"

#include <gtest/gtest.h>

namespace {

// Holds a blank, a backslash and a semicolon, which must reach SmtpLoginPassword unchanged.
constexpr const char* kSecret = "s3nh@ \\Forte;42";

TEST(DeliverySettings, TheSectionSetsTheChannelsOverTheModuleData) {
    faultra::OptionValues values;
    // Preset values: the port is overwritten because the section sets it, and MailBody, which no
    // key sets, stays "kept".
    values.SmtpServerPort = 25;
    values.MailBody = "kept";
    std::string error;
    ASSERT_TRUE(app::ReadDeliverySettings(
        "[Alias ORVENTA]\r\nPath=C:\\ORVENTA\r\nMail=client\r\n"
        "[delivery]\r\n; the pharmacy's server\r\nMail = SMTP\r\nRecipients=suporte@farmacia.test; ti@farmacia.test\r\n"
        "SmtpServer=127.0.0.1\r\nsmtpport=2525\r\nSmtpUser=alertas\r\nSmtpPassword=" +
            std::string(kSecret) +
            "\r\nSubject=Erro no Mendora (filial 3)\r\nWeb=mantis\r\n"
            "WebAddress=http://127.0.0.1/mantis\r\nWebPort=8080\r\nWebUser=w\r\nWebPassword=p\r\nProject=Mendora\r\n"
            "Proxy=127.0.0.9\r\nProxyPort=3128\r\nProxyUser=pu\r\nProxyPassword=pp\r\nSmtpPassword\t=  " +
            kSecret + "  \r\n[Engine]\r\nMail=none\r\n",
        values, error))
        << error;
    EXPECT_EQ(values.MailDelivery, 2);
    EXPECT_EQ(values.MailRecipients, "suporte@farmacia.test; ti@farmacia.test");
    EXPECT_EQ(values.SmtpServer, "127.0.0.1");
    EXPECT_EQ(values.SmtpServerPort, 2525);
    EXPECT_EQ(values.SmtpLogin, "alertas");
    // The repeated SmtpPassword line, written with a tab before "=" and blanks around the value,
    // trims to the same text.
    EXPECT_EQ(values.SmtpLoginPassword, kSecret);
    EXPECT_EQ(values.MailSubjectLine, "Erro no Mendora (filial 3)");
    EXPECT_EQ(values.WebDelivery, 6);
    EXPECT_EQ(values.WebAddress, "http://127.0.0.1/mantis");
    EXPECT_EQ(values.WebServerPort, 8080u);
    EXPECT_EQ(values.TrackerProjectName, "Mendora");
    EXPECT_EQ(values.ProxyServer, "127.0.0.9");
    EXPECT_EQ(values.ProxyServerPort, 3128);
    EXPECT_EQ(values.ProxyLoginPassword, "pp");
    EXPECT_EQ(values.MailBody, "kept");

    faultra::OptionValues none;
    // A text with no delivery section succeeds and changes nothing.
    ASSERT_TRUE(app::ReadDeliverySettings("[Alias A]\nPath=C:\\A\n", none, error));
    EXPECT_EQ(none, faultra::OptionValues());
}

// A wrong line names itself and the setting, never the value, and changes nothing.
TEST(DeliverySettings, AWrongLineIsNamedAndNothingIsApplied) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"Mail=carta", "linha 3 da seção [Delivery]: o valor de Mail não é válido."},
        {"Web=7", "linha 3 da seção [Delivery]: o valor de Web não é válido."},
        {"SmtpPort=0", "linha 3 da seção [Delivery]: o valor de SmtpPort não é válido."},
        {"SmtpPort=65536", "linha 3 da seção [Delivery]: o valor de SmtpPort não é válido."},
        {"ProxyPort=80a", "linha 3 da seção [Delivery]: o valor de ProxyPort não é válido."},
        {"Senha=x", "linha 3 da seção [Delivery]: \"Senha\" não é uma configuração de envio."},
        {"SmtpPassword s3nh@", "linha 3 da seção [Delivery]: falta \"=\" entre o nome e o valor."},
    };
    for (const auto& c : cases) {
        faultra::OptionValues values;
        std::string error;
        EXPECT_FALSE(
            app::ReadDeliverySettings(std::string("[Delivery]\nSmtpServer=127.0.0.8\n") + c.line + "\n", values, error))
            << c.line;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(values, faultra::OptionValues()) << c.line;
    }
}

}  // namespace
