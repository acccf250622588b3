/*
 * Adds the last parts of a report for an exception being handled: an optional screen capture, and
 * a crash time for the repeat rule. It also gathers custom data lines on the faulting thread, and
 * sets the process-wide handled count, the message to show with any end note, and the dialog kind.
 * Each stage is announced with InProgress before it runs.
 */
#include <windows.h>

#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/EventGateway.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/MessageCleanUp.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/RepeatRule.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/Events.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

void CompleteReport(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    HandlingHistory& history = History();
    InProgress(exception, Progress::CustomData);
    if (Steps().captureScreen) Steps().captureScreen(exception);
    // Crash times are recorded only when a repeat action is set, together with the options' repeat
    // count.
    if (options.RepeatAction() != 0) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        NoteCrashTime(history.crashTimes, now, options.RepeatCount());
    }
    // The lines are cleared first so an earlier exception's lines never reach this report. The
    // request runs on the faulting thread, and its lines are inserted only when the report items
    // include custom information.
    exception.customDataLines.clear();
    RaiseOnFaultingThread(exception, [&] { RaiseCustomDataRequest(exception.record, exception.customDataLines); });
    if (!exception.customDataLines.empty() && HasBit(options.ReportItems(), CustomInformationItem))
        InsertIntoReport(exception, InsertedGroup::CustomInformation, exception.customDataLines);

    InProgress(exception, Progress::HandledCount);
    // Pre-increment: the first exception handled in the process gets 1.
    exception.handledInProcess = ++history.handledCount;
    InProgress(exception, Progress::Message);
    exception.shownMessage = CleanedMessage(exception.thrown.reportMessage);
    // A restart end action replaces any earlier end note with the refusal text. Any non-empty note
    // is appended after a CRLF.
    if (exception.endAction == EndAction::Restart) exception.endNote = RestartRefusal();
    if (!exception.endNote.empty()) exception.shownMessage += "\r\n" + exception.endNote;
    InProgress(exception, Progress::DialogKind);
    // A dialog kind chosen by a filter in DecideHandling is kept; otherwise the options' kind
    // applies.
    if (!exception.filterApplied) exception.choices.dialog = static_cast<DialogKind>(options.DialogKind());
}

}  // namespace faultra
