#include <windows.h>

#include "crash/capture/Clipboard.h"
#include "crash/capture/ProgramKind.h"
#include "crash/capture/Warnings.h"
#include "crash/capture/handling/DisplayRouting.h"
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/EventGateway.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/MinidumpKeeping.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/config/Events.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

constexpr int kConsoleIntroductionText = 4;

// Whether the display the report is routed to exists in this program (the
// dialogs and web pages are parts of their own).
bool CanShow(Display display) {
    switch (display) {
        case Display::Console:
            return true;
        case Display::WebPage:
            return static_cast<bool>(Steps().writeWebPage);
        case Display::Dialog:
            return static_cast<bool>(Steps().showDialog);
    }
    return false;
}

bool ShowOnConsole(const ExceptionBeingHandled& exception) {
    try {
        if (!WriteConsoleReport(exception.options->GetText(kConsoleIntroductionText), exception.reportText))
            throw rtl::Exception("The report cannot be written to standard output.");
    } catch (...) {
        Warning(TFaultraLogErrorCode::ShowError, "Console");
        return false;
    }
    return true;
}

// Shown again for as long as the dialog asks for a kind, so that the
// dialogs can switch from one kind to another.
bool ShowDialogs(ExceptionBeingHandled& exception) {
    try {
        bool again = false;
        while (exception.choices.dialog != DialogKind::None) {
            if (!again && exception.choices.dialog != DialogKind::MessageBox) MessageBeep(MB_ICONHAND);
            exception.choices.dialog = Steps().showDialog(exception, again);
            again = true;
        }
        if (exception.choices.copy) CopyTextToClipboard(exception.reportText);
        if (exception.choices.terminate)
            RequestEndAction(static_cast<EndAction>(exception.options->TerminateButtonAction()));
    } catch (...) {
        Warning(TFaultraLogErrorCode::ShowError, "GUI");
        return false;
    }
    return true;
}

// The report on the desktop, in a console or as a web page; false when it
// could not be shown.
bool ShowOn(Display display, ExceptionBeingHandled& exception) {
    switch (display) {
        case Display::Console:
            return ShowOnConsole(exception);
        case Display::WebPage:
            return Steps().writeWebPage(
                exception, exception.customMessage.empty() ? exception.shownMessage : exception.customMessage);
        case Display::Dialog:
            return ShowDialogs(exception);
    }
    return true;
}

// Between the action events before and after showing, which may skip it.
void ShowBetweenEvents(ExceptionBeingHandled& exception, Display display) {
    InProgress(exception, Progress::BeforeShowing);
    bool good = true;
    ClearWarning();
    RaiseOnFaultingThread(exception,
                          [&] { RaiseExceptionActionNotify(exception.record, TFaultraLogAction::ShowingError, good); });
    if (good) {
        InProgress(exception, Progress::Showing);
        good = ShowOn(display, exception);
    }
    InProgress(exception, Progress::AfterShowing);
    RaiseOnFaultingThread(exception,
                          [&] { RaiseExceptionActionNotify(exception.record, TFaultraLogAction::ShownError, good); });
}

}  // namespace

void ShowReport(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    const HandlerSteps& steps = Steps();
    const DialogKind shownKind = exception.choices.dialog;
    exception.choices.send = SendConfigured(options);
    exception.choices.attachScreenshot = HasBit(options.SendFlags(), AttachScreenshot);
    const Display display = RouteOf(exception.displayMode, IsWebProgram(), IsConsoleProgram());
    if (shownKind != DialogKind::None && CanShow(display)) ShowBetweenEvents(exception, display);
    // Without a dialog a web request still gets its answer.
    if (shownKind == DialogKind::None && IsWebProgram() && CanShow(Display::WebPage))
        ShowOn(Display::WebPage, exception);
    // A report meant for a display this program lacks leaves the showing to
    // the caller's own handling rather than hiding the error.
    exception.previousHandlingRuns = shownKind != DialogKind::None && !CanShow(display);

    if (shownKind == DialogKind::Detailed && ReportOnDesktop(exception.displayMode) && steps.askReproduceSteps)
        steps.askReproduceSteps(exception);
    if (HasBit(options.LogFlags(), AskReproduceSteps) && !exception.choices.reproduceSteps.empty())
        InsertIntoReport(exception, InsertedGroup::Request, {exception.choices.reproduceSteps});
    // Only now: written before the dialog, it would hold the dialog up by
    // seconds. The faulting thread still waits as the fault left it.
    KeepFaultMinidump(exception);
    if (!exception.loggedReport.empty()) {
        InProgress(exception, Progress::Saving);
        ReplaceInLog(options, exception.loggedReport, exception.reportText);
        exception.loggedReport = exception.reportText;
    }
    exception.choices.send = SendDecision(exception);
    if (exception.choices.send && steps.storeScreenshot) steps.storeScreenshot(exception);
    if (steps.releaseScreenshot) steps.releaseScreenshot(exception);
}

}  // namespace faultra
