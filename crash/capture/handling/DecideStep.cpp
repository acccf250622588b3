/*
 * Makes the first decisions for an exception being handled: the local time, a snapshot of the
 * thread registry, and the raise address. It also fills the record's raised object, address and
 * thread, and selects the options that apply, which the other steps read through
 * exception.options. It adjusts those options when running inside the development environment,
 * then sets the dialog kind, the reproduce-steps choice, the filter results and whether to send.
 */
#include "base/ModuleAddress.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/OptionSelection.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/capture/threads/ThreadsList.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/EnvironmentReferences.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {
namespace {

// Indices of the texts replaced with SetText when running inside the development environment.
constexpr int kIdeRestartText = 26;
constexpr int kIdeRestartButtonText = 27;

// A filter's choice of dialog: none, the options' own, or a kind of its own.
void ApplyDialogChoice(ExceptionBeingHandled& exception, uint8_t choice) {
    // Only choices 0 to 4 change the dialog. Any other value leaves the kind already set from the
    // options in DecideHandling.
    switch (choice) {
        case 0:
            exception.choices.dialog = DialogKind::None;
            break;
        case 1:
            exception.choices.dialog = static_cast<DialogKind>(exception.options->DialogKind());
            break;
        case 2:
            exception.choices.dialog = DialogKind::MessageBox;
            break;
        case 3:
            exception.choices.dialog = DialogKind::Compact;
            break;
        case 4:
            exception.choices.dialog = DialogKind::Detailed;
            break;
        default:
            break;
    }
}

// The filters of the options, for exceptions the library's thread procedures
// did not catch.
void ApplyFilters(ExceptionBeingHandled& exception) {
    TFaultraModuleOptionsEx& options = *exception.options;
    // Filters are skipped when a library thread procedure catches, or when the options do not
    // apply filters.
    if (exception.catchKind == CatchKind::ThreadProcedure || !options.ApplyFilters()) return;
    InProgress(exception, Progress::Filters);
    // A negative index means no filter matches; the exception keeps its current actions and
    // dialog.
    const int index = options.Filters().FindMatchingFilter(exception.thrown.type, exception.object, exception.handled);
    if (index < 0) return;
    const TFaultraExceptionFilter& filter = options.Filters().Items(index);
    // The filter's Action and HandlerKind are cast straight into the exception's enums.
    exception.endAction = static_cast<EndAction>(filter.Action);
    exception.action = static_cast<HandlerAction>(filter.HandlerKind);
    ApplyDialogChoice(exception, filter.DialogChoice);
    exception.filterApplied = true;
    // Environment references in the filter message are expanded. An empty result keeps any custom
    // message already set.
    const std::string message = ExpandEnvironmentReferences(filter.Message);
    if (!message.empty()) exception.customMessage = message;
}

}  // namespace

void DecideHandling(ExceptionBeingHandled& exception) {
    InProgress(exception, Progress::Start);
    GetLocalTime(&exception.time);
    History().handledClass = exception.thrown.className;
    InProgress(exception, Progress::ThreadSnapshot);
    if (TFaultraThreadsList* registry = ThreadRegistry())
        exception.threadSnapshot = std::make_shared<TFaultraThreadsList>(*registry, TFaultraThreadsList::Snapshot{});
    void* address = exception.receivedAddress;
    // A library raise is moved 5 bytes back, to before the call of the library's raise, as
    // RaiseSnapshot::RaiseSite does. A null address stays null.
    if (exception.libraryRaise && address) address = static_cast<char*>(address) - 5;
    ProcessModules().deleteChangedModules();

    TFaultraExceptionRecord& record = exception.record;
    record.RaisedObject = exception.object;
    record.RaiseAddress = address;
    record.RaiseThreadId = exception.thread.id;

    InProgress(exception, Progress::OptionsSelected);
    // The options are chosen by the adjusted raise address and the calling module.
    exception.options = SelectOptions(address, exception.callingModule);
    TFaultraModuleOptionsEx& options = *exception.options;
    record.ActiveOptions = &options;
    InProgress(exception, Progress::DevelopmentEnvironment);
    if (InsideDevelopmentEnvironment()) {
        // Clears the OwnLook dialog flag, leaving the other flags as they were.
        options.SetDialogFlags(options.DialogFlags() & ~Bits<uint16_t>({OwnLook}));
        options.SetText(kIdeRestartText, "The IDE has raised an exception.\r\n ");
        options.SetText(kIdeRestartButtonText, "Restart the IDE");
    }

    InProgress(exception, Progress::Choices);
    // Set before ApplyFilters, so a filter choice of 1 or an unknown value leaves this kind in
    // place.
    exception.choices.dialog = static_cast<DialogKind>(options.DialogKind());
    exception.choices.reproduceSteps = options.ReproduceSteps();
    ApplyFilters(exception);
    InProgress(exception, Progress::SendWanted);
    exception.choices.send = SendConfigured(options);
    // The action may come from a filter above; Nothing turns off the earlier handling.
    if (exception.action == HandlerAction::Nothing) exception.previousHandlingRuns = false;
}

}  // namespace faultra
