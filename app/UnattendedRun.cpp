#include "app/UnattendedRun.h"

#include <windows.h>

#include <cstdio>

#include "app/MainForm.h"
#include "rtl/forms/MessageBox.h"

namespace app {

bool UnattendedSwitchGiven(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (lstrcmpiA(argument.c_str(), "/auto") == 0 || lstrcmpiA(argument.c_str(), "-auto") == 0) return true;
    return false;
}

void SendBoxesToStandardError() {
    rtl::SetMessageBoxSink([](const std::string& text, const std::string& caption, UINT) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return IDOK;
    });
}

int RunUnattended() {
    MainForm->runUnattended();
    // Closed as the user would, so that the synchroniser is restarted.
    MainForm->close();
    if (MainForm->lastRun() != TMainForm::BatchRun::Completed) return 2;
    if (MainForm->tablesChecked() == 0) return 3;
    return AllTablesOk ? 0 : 1;
}

}  // namespace app
