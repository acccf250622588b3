/*
 * Lets the program run its batch check with nobody present. It spots the command-line switch,
 * sends every message box to standard error, and makes the error reporter show no dialogs and only
 * note, through a shared flag, that an error reached it. It then runs the batch and turns the
 * outcome into the process's exit status. PrepareUnattendedErrorHandling has to run before
 * RunUnattended, or the flag is never set.
 */
#include "app/UnattendedRun.h"

#include <windows.h>

#include <cstdio>

#include "app/MainForm.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/dialogs/ReportDialogs.h"
#include "rtl/forms/MessageBox.h"

namespace app {
namespace {

// Set only by the exception-notify handler installed below and read by RunUnattended. Any error
// the reporter saw forces status 2, even when the batch itself reports Completed.
bool errorReachedReporter = false;

}  // namespace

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

void PrepareUnattendedErrorHandling() {
    faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions();
    if (!options) return;
    options->BeginUpdate();
    options->SetDialogKind(0);
    // No send-progress window and no result box either: their warnings wait
    // for a click nobody gives.
    options->SetSendFlags(options->SendFlags() & static_cast<uint16_t>(~faultra::Bits<uint16_t>(
                                                     {faultra::ShowSendProgress, faultra::ShowSendResult})));
    options->SetBehaviourFlags(options->BehaviourFlags() |
                               faultra::Bits<uint16_t>({faultra::AlwaysRunPreviousHandling}));
    options->EndUpdate();
    options->Changed();
    faultra::ForbidReportDialogs();
    faultra::TFaultraLogHandlers handlers;
    handlers.ExceptionNotify = [](const faultra::TFaultraExceptionRecord&, bool&) { errorReachedReporter = true; };
    faultra::RegisterEventHandlers(std::move(handlers));
}

int RunUnattended() {
    MainForm->runUnattended();
    // Closed as the user would, so that the synchroniser is restarted.
    MainForm->close();
    // The order of the tests decides which status wins. A completed run that checked 0 tables
    // gives 3, not 0 or 1. An incomplete run gives 2 whatever was checked.
    if (MainForm->lastRun() != TMainForm::BatchRun::Completed || errorReachedReporter) return 2;
    if (MainForm->tablesChecked() == 0) return 3;
    return AllTablesOk ? 0 : 1;
}

}  // namespace app
