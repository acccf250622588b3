#include "crash/dialogs/ReportDialogs.h"

#include <windows.h>

#include "crash/config/Events.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/dialogs/CompactDialog.h"
#include "crash/dialogs/DetailedDialog.h"
#include "crash/dialogs/DialogServices.h"
#include "crash/dialogs/RequestDialog.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

constexpr int kCaptionText = 3;

// Once a dialog could not reach the screen none is tried again: a process
// without an interactive desktop must not wait for each report.
bool dialogsFailed = false;
bool dialogsForbidden = false;

void ShowMessageBox(const ExceptionBeingHandled& exception) {
    MessageBoxA(nullptr, ShownMessage(exception).c_str(), exception.options->GetText(kCaptionText).c_str(),
                MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION);
}

// One showing; false when the dialog never reached the screen. The dialog
// leaves the kind to show next in `choices.dialog`.
bool ShowOnce(ExceptionBeingHandled& exception, DialogKind kind, bool again) {
    exception.choices.dialog = DialogKind::None;
    switch (kind) {
        case DialogKind::Compact:
            return RunCompactDialog(exception);
        case DialogKind::Detailed:
            return RunDetailedDialog(exception, again);
        case DialogKind::MessageBox:
            ShowMessageBox(exception);
            return true;
        case DialogKind::None:
            break;
    }
    return true;
}

// The program may refuse the termination the user chose; the dialog then
// comes back, with the choice undone so that the user can choose again.
bool TerminationAccepted(ExceptionBeingHandled& exception) {
    bool go = exception.choices.terminate;
    RaiseExceptionActionNotify(exception.record, TFaultraLogAction::TerminateChosen, go);
    exception.choices.terminate = go;
    return go;
}

}  // namespace

DialogKind ShowReportDialog(ExceptionBeingHandled& exception, bool again) {
    if (!ReportDialogsAllowed()) return DialogKind::None;
    const DialogKind kind = exception.choices.dialog;
    HWND foreground = GetForegroundWindow();
    bool done = true;
    do {
        const bool painted = ShowOnce(exception, kind, again);
        if (!painted) {
            ShowMessageBox(exception);
            dialogsFailed = true;
            throw rtl::Exception("Cannot show the DialogBox window.");
        }
        done = !exception.choices.terminate || TerminationAccepted(exception);
    } while (!done);
    if (foreground) SetForegroundWindow(foreground);
    return exception.choices.dialog;
}

void ForbidReportDialogs() { dialogsForbidden = true; }

bool ReportDialogsAllowed() { return !dialogsFailed && !dialogsForbidden; }

void InstallReportDialogs() {
    Steps().showDialog = ShowReportDialog;
    Steps().askReproduceSteps = AskForSteps;
}

}  // namespace faultra
