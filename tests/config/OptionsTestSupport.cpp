#include "tests/config/OptionsTestSupport.h"

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif

namespace faultra_test {

void ChangeEveryOption(faultra::TFaultraModuleOptions& o) {
    o.SetSpareFlag(true);
    o.SetApplyFilters(false);
    o.SetLogFlags(0x0F);
    o.SetReportInMessageBody(true);
    o.SetSaveLog(false);
    o.SetFirstDialogTab(4);
    o.SetFreezeDetection(true);
    o.SetFreezeTimeoutSecs(7);
    o.SetSenderAddress("suporte@farmacia.example");
    o.SetSmtpServer("127.0.0.1");
    o.SetSmtpServerPort(2525);
    o.SetSmtpLogin("smtp-user");
    o.SetSmtpLoginPassword("smtp-pass");
    o.SetTerminateButtonAction(1);
    o.SetLogCapacity(5);
    o.SetTerminateButtonAfter(9);
    o.SetMailRecipients("a@b.example;c@d.example");
    o.SetMailSubjectLine("Erro no Mendora");
    o.SetMailDelivery(3);
    o.SetReportItems(0x0000A5A5A5A5A5A5ull);
    o.SetLogLocation("C:\\Registros");
    o.SetWebDelivery(2);
    o.SetWebAddress("https://127.0.0.1/bugs");
    o.SetWebLogin("web-user");
    o.SetWebLoginPassword("web-pass");
    o.SetWebServerPort(8443);
    o.SetExtraAttachments("a.txt;b.txt");
    o.SetSendFlags(0x0203);
    o.SetDialogFlags(0x0270);
    o.SetDialogAutoCloseSecs(30);
    o.SetSupportPage("https://127.0.0.1/ajuda");
    o.SetHtmlTemplate("<p><%HTML_TAG%></p>");
    o.SetCallStackFlags(0x13);
    o.SetBehaviourFlags(0x0181);
    o.SetLeakFlags(0x21);
    o.SetRepeatAction(1);
    o.SetRepeatCount(4);
    o.SetRepeatMinutes(6);
    o.SetBuildSettings(0);
    o.SetDialogKind(3);
    o.SetProxyServer("127.0.0.1");
    o.SetProxyLogin("proxy-user");
    o.SetProxyLoginPassword("proxy-pass");
    o.SetProxyServerPort(3128);
    o.SetTrackerLogin("tracker-user");
    o.SetTrackerLoginPassword("tracker-pass");
    o.SetTrackerAssignee("dev");
    o.SetTrackerProjectName("Mendora");
    o.SetTrackerCategoryName("Falhas");
    o.SetTrackerTrialKey("key");
    o.SetZipArchivePassword("zip");
    o.SetMailBody("Segue o relatório.\r\nObrigado.");
    o.SetTextsLanguage("Português");
    for (int index = 0; index < faultra::TextCount; ++index) o.SetText(index, "Texto " + std::to_string(index));
    o.Filters().Add({true, "EAccessViolation", "Falha de memória", 1, 3, 2, 2});
    o.Filters().Add({false, "EConvertError", "", 2, 0, 1, 0});
    o.SetReproduceSteps("abri a tabela");
}

void SetVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
#else
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
#endif
}

}  // namespace faultra_test
