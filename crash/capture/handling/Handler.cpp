#include "crash/capture/handling/Handler.h"

#include <memory>
#include <string>

#include "base/AddressValue.h"
#include "base/MemoryAccess.h"
#include "base/ModuleAddress.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/Warnings.h"
#include "crash/capture/handling/BugIdentifier.h"
#include "crash/capture/handling/DisplayRouting.h"
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/EnvironmentVariables.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/handling/HandlerState.h"
#include "crash/capture/handling/HandlerSteps.h"
#include "crash/capture/handling/InternalErrorLog.h"
#include "crash/capture/handling/LogSaving.h"
#include "crash/capture/handling/MessageCleanUp.h"
#include "crash/capture/handling/ModuleTexts.h"
#include "crash/capture/handling/OptionSelection.h"
#include "crash/capture/handling/PausedThreads.h"
#include "crash/capture/handling/RepeatRule.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/capture/threads/ExceptionCallStack.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/EnvironmentReferences.h"
#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/system/ExceptionFacts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/system/ProgramFacts.h"

namespace faultra {
namespace {

// Texts of the options the handling uses.
constexpr int kConsoleIntroductionText = 4;
constexpr int kIdeRestartText = 26;
constexpr int kIdeRestartButtonText = 27;
constexpr uint8_t kDetailedDialog = 3;

// The step in progress, named in the internal error entry of a fault.
void InSection(int section) { Handling().progressSection = section; }

// Runs an event on the faulting thread; an event handler may have changed
// the options, which other modules then see. Whether the error counts as a
// duplicate is looked up again only when the options that decide it (the
// log flags, the log's place) changed.
void Gateway(TFaultraModuleOptionsEx& options, const std::function<void()>& routine) {
    const uint8_t logFlags = options.LogFlags();
    const std::string logLocation = options.LogLocation();
    RunOnFaultingThread(routine);
    HandlerState& handling = Handling();
    if (!handling.bugIdentifier.empty() && (options.LogFlags() != logFlags || options.LogLocation() != logLocation))
        handling.duplicate = IsLoggedDuplicate(options, handling.bugIdentifier);
    options.Publish();
}

bool SendConfigured(const TFaultraModuleOptionsEx& options) {
    return options.MailDelivery() != 0 || options.WebDelivery() != 0;
}

bool SendDecision(const TFaultraModuleOptionsEx& options, const HandlerState& handling) {
    return SendConfigured(options) && !handling.duplicate && (handling.sendWanted || options.DialogKind() == 0);
}

bool SendsInBackground(const TFaultraModuleOptionsEx& options, const HandlerState& handling) {
    return SendDecision(options, handling) && HasBit(options.SendFlags(), SendInBackground);
}

BOOL CALLBACK FindMainWindow(HWND candidate, LPARAM found) {
    if (!IsWindowVisible(candidate) || GetWindow(candidate, GW_OWNER)) return TRUE;
    *reinterpret_cast<HWND*>(found) = candidate;
    return FALSE;
}

// A window the user minimised comes back before the report appears on it
// (run on the thread that owns it).
void RestoreMainWindow() {
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMainWindow, reinterpret_cast<LPARAM>(&window));
    if (!window || !IsIconic(window)) return;
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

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

// The report on the desktop, in a console or as a web page; false when it
// could not be shown.
bool ShowReport(Display display, const TFaultraModuleOptionsEx& options, HandlerState& handling) {
    const HandlerSteps& steps = Steps();
    switch (display) {
        case Display::Console:
            try {
                if (!WriteConsoleReport(options.GetText(kConsoleIntroductionText), handling.reportText))
                    throw rtl::Exception("The report cannot be written to standard output.");
            } catch (...) {
                Warning(TFaultraLogErrorCode::ShowError, "Console");
                return false;
            }
            return true;
        case Display::WebPage:
            return steps.writeWebPage(handling.customMessage.empty() ? handling.lastMessage : handling.customMessage);
        case Display::Dialog:
            try {
                bool again = false;
                while (handling.dialogKind != 0) {
                    if (!again && handling.dialogKind != 1) MessageBeep(MB_ICONHAND);
                    handling.dialogKind = steps.showDialog(handling.dialogKind, again);
                    again = true;
                }
            } catch (...) {
                Warning(TFaultraLogErrorCode::ShowError, "GUI");
                return false;
            }
            return true;
    }
    return true;
}

void InsertReportGroup(TFaultraExceptionRecord& record, HandlerState& handling, InsertedGroup group,
                       const std::vector<std::string>& lines) {
    handling.reportText = InsertIntoLastReport(group, lines, *handling.options);
    record.ReportText = handling.reportText.c_str();
}

// The filters of the options, for exceptions the library's thread procedures
// did not catch.
void ApplyFilters(const HandlerArguments& a, TFaultraModuleOptionsEx& options, HandlerState& handling) {
    if (a.catchKind == CatchKind::ThreadProcedure || !options.ApplyFilters()) return;
    InSection(201);
    const int index = options.Filters().FindMatchingFilter(TypeOfThrown(a.object), a.object, a.params.IsHandled);
    if (index < 0) return;
    const TFaultraExceptionFilter& filter = options.Filters().Items(index);
    handling.endAction = static_cast<EndAction>(filter.Action);
    handling.action = static_cast<HandlerAction>(filter.HandlerKind);
    switch (filter.DialogChoice) {
        case 0:
            handling.dialogKind = 0;
            break;
        case 1:
            handling.dialogKind = options.DialogKind();
            break;
        case 2:
            handling.dialogKind = 1;
            break;
        case 3:
            handling.dialogKind = 2;
            break;
        case 4:
            handling.dialogKind = kDetailedDialog;
            break;
        default:
            break;
    }
    handling.filterApplied = true;
    const std::string message = ExpandEnvironmentReferences(filter.Message);
    if (!message.empty()) handling.customMessage = message;
}

// The call stacks of the faulting thread (from the raise, or the list the
// capture point made) and of the threads the options ask for; then the bug
// identifier, which reads the faulting thread's frames.
void BuildCallStacks(const HandlerArguments& a, TFaultraModuleOptionsEx& options, HandlerState& handling) {
    handling.stack = std::make_unique<TFaultraStackList>();
    const uint32_t address = base::AddressValue(a.address);
    const FaultingThreadStack faulting{a.params.OwnerThreadId, address, static_cast<uint32_t>(a.params.StackCursor),
                                       static_cast<uint32_t>(a.params.StackTop), a.params.StackTrace};
    TFaultraThreadsList* registry = ThreadRegistry();
    if (handling.threadSnapshot && registry)
        BuildExceptionCallStack(*handling.stack, faulting, *handling.threadSnapshot, *registry,
                                options.CallStackFlags());
    // The report's own "Name/Description" and "Module Name" values.
    handling.bugIdentifier = BugIdentifier(ProgramNameAndDescription(), ModuleNameOfAddress(address),
                                           ReportTypeName(a.object), IdentifierFrames(*handling.stack));
}

bool ReportOnDesktop(DisplayMode mode) {
    return mode == DisplayMode::Desktop || (mode == DisplayMode::Automatic && !IsConsoleProgram());
}

// The full handling, from the call stacks to the storing in the log;
// answers the dispatcher's result.
bool FullHandling(HandlerArguments& a, TFaultraExceptionRecord& record, TFaultraModuleOptionsEx& options,
                  HandlerState& handling, PausedThreads& paused) {
    const HandlerSteps& steps = Steps();
    if (handling.handlingDirectly) FillFromCaptureState(a.params);

    InSection(4);
    BuildCallStacks(a, options, handling);
    InSection(5);
    if (a.catchKind != CatchKind::ThreadProcedure && handling.threadSnapshot)
        paused.pause(*handling.threadSnapshot, options.BehaviourFlags(), a.params.OwnerThreadId);

    InSection(6);
    handling.continueHandling = true;
    if (HasBit(options.LogFlags(), ModulesSections)) {
        ProcessModules().RefreshModules();
        RunningProcesses().RefreshProcesses();
    }

    InSection(7);
    record.StackTrace = handling.stack.get();
    record.OsExceptionInfo = a.params.OsExceptionInfo;
    record.CpuContext = a.params.CpuContext;
    InSection(702);
    handling.reportText = ComposeReport(a, record, options, handling);
    record.ReportText = handling.reportText.c_str();
    InSection(703);
    record.LoadedModules = &ProcessModules();
    InSection(704);
    SetCurrentExceptionRecord(&record);
    handling.duplicate = CountLoggedDuplicate(options, handling.bugIdentifier, handling.reportText);
    InSection(705);
    ClearWarning();
    InSection(706);
    PublishEnvironment(TextsOfModule(GetModuleHandleA(nullptr)), TextsOfModule(base::ModuleContaining(a.address)),
                       CleanedMessage(ReportMessage(a.object, record.OsExceptionInfo)), handling.reportText);

    const bool desktop = ReportOnDesktop(a.displayMode);
    if (desktop && (options.DialogKind() != 0 ||
                    (SendDecision(options, handling) &&
                     (HasBit(options.SendFlags(), ShowSendProgress) || HasBit(options.SendFlags(), AttachScreenshot)))))
        RunOnFaultingThread(RestoreMainWindow);

    Gateway(options, [&] {
        if (a.params.IsHandled)
            RaiseHandledExceptionNotify(record, handling.continueHandling);
        else
            RaiseExceptionNotify(record, handling.continueHandling);
    });
    if (!handling.continueHandling) return true;

    InSection(8);
    if (steps.captureScreen) steps.captureScreen();
    if (options.RepeatAction() != 0) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        NoteCrashTime(handling.crashTimes, now, options.RepeatCount());
    }
    handling.customDataLines.clear();
    Gateway(options, [&] { RaiseCustomDataRequest(record, handling.customDataLines); });
    if (!handling.customDataLines.empty() && HasBit(options.ReportItems(), CustomInformationItem))
        InsertReportGroup(record, handling, InsertedGroup::CustomInformation, handling.customDataLines);

    InSection(9);
    ++handling.handledCount;
    InSection(10);
    handling.lastMessage = CleanedMessage(ReportMessage(a.object, record.OsExceptionInfo));
    if (handling.endAction == EndAction::Restart) handling.endNote = RestartRefusal();
    if (!handling.endNote.empty()) handling.lastMessage += "\r\n" + handling.endNote;
    InSection(11);
    if (!handling.filterApplied) handling.dialogKind = options.DialogKind();

    const uint8_t shownKind = handling.dialogKind;
    handling.sendWanted = SendConfigured(options);
    handling.attachScreenshot = HasBit(options.SendFlags(), AttachScreenshot);
    const Display display = RouteOf(a.displayMode, false, IsConsoleProgram());
    if (handling.dialogKind != 0 && CanShow(display)) {
        InSection(12);
        bool good = true;
        ClearWarning();
        Gateway(options, [&] { RaiseExceptionActionNotify(record, TFaultraLogAction::ShowingError, good); });
        if (good) {
            InSection(13);
            good = ShowReport(display, options, handling);
        }
        InSection(14);
        Gateway(options, [&] { RaiseExceptionActionNotify(record, TFaultraLogAction::ShownError, good); });
    }
    // A report meant for a display this program lacks leaves the showing to
    // the caller's own handling rather than hiding the error.
    const bool leftToCaller = shownKind != 0 && !CanShow(display);
    if (shownKind == kDetailedDialog && desktop && steps.askReproduceSteps) steps.askReproduceSteps();
    if (HasBit(options.LogFlags(), AskReproduceSteps) && !options.ReproduceSteps().empty())
        InsertReportGroup(record, handling, InsertedGroup::Request, {options.ReproduceSteps()});
    if (SendDecision(options, handling) && steps.storeScreenshot) steps.storeScreenshot();
    if (steps.releaseScreenshot) steps.releaseScreenshot();

    InSection(15);
    if (HasBit(options.LogFlags(), ResetOnNewVersion)) {
        const std::string logged = LastLoggedVersion(options);
        if (!logged.empty() && logged != TextsOfModule(GetModuleHandleA(nullptr)).version) DeleteLog(options);
    }
    handling.sendWanted = SendDecision(options, handling);
    SaveReportToLog(record, options, handling.reportText, handling.bugIdentifier, handling.duplicate);

    InSection(16);
    if (handling.sendWanted && steps.send) steps.send();
    if (!SendsInBackground(options, handling)) {
        if (steps.deleteScreenshotFile) steps.deleteScreenshotFile();
        if (options.RepeatAction() != 0 &&
            RepeatsTooOften(handling.crashTimes, options.RepeatCount(), options.RepeatMinutes()))
            RequestEndAction(static_cast<EndAction>(options.RepeatAction()));
    }
    return leftToCaller;
}

}  // namespace

void FillFromCaptureState(TExceptNotifyParams& params) {
    TThreadCaptureState& state = CurrentCaptureState();
    if (!params.StackTop) params.StackTop = base::CurrentStackBounds().base;
    if (!params.StackCursor) params.StackCursor = state.WalkStart;
    if (!params.CpuContext && state.SavedContext.ContextFlags) params.CpuContext = &state.SavedContext;
    if (!params.OsExceptionInfo && state.SavedOsInfo.ExceptionCode) params.OsExceptionInfo = &state.SavedOsInfo;
    if (params.CpuContext && !base::IsReadable(params.CpuContext, sizeof(CONTEXT))) params.CpuContext = nullptr;
    if (params.OsExceptionInfo && !base::IsReadable(params.OsExceptionInfo, sizeof(EXCEPTION_RECORD)))
        params.OsExceptionInfo = nullptr;
}

bool HandleException(HandlerArguments a) {
    HandlerState& handling = Handling();
    TFaultraExceptionRecord& record = ExceptionRecord();
    TThreadCaptureState& state = CurrentCaptureState();
    bool result = true;
    PausedThreads paused;
    try {
        InSection(0);
        GetLocalTime(&handling.exceptionTime);
        handling.handledObject = a.object;
        InSection(1);
        state.RegistryBypass = true;
        if (TFaultraThreadsList* registry = ThreadRegistry())
            handling.threadSnapshot = std::make_unique<TFaultraThreadsList>(*registry, TFaultraThreadsList::Snapshot{});
        handling.lastHandledAddress = a.address;
        if (a.libraryRaise && a.address) a.address = static_cast<char*>(a.address) - 5;
        ProcessModules().deleteChangedModules();

        record = TFaultraExceptionRecord{};
        record.RaisedObject = a.object;
        record.RaiseAddress = a.address;
        record.RaiseThreadId = a.params.OwnerThreadId;

        InSection(101);
        handling.options = SelectOptions(a.address, a.callingModule);
        TFaultraModuleOptionsEx& options = *handling.options;
        record.ActiveOptions = &options;
        InSection(104);
        if (InsideDevelopmentEnvironment()) {
            options.SetDialogFlags(options.DialogFlags() & ~Bits<uint16_t>({OwnLook}));
            options.SetText(kIdeRestartText, "The IDE has raised an exception.\r\n ");
            options.SetText(kIdeRestartButtonText, "Restart the IDE");
        }

        InSection(2);
        handling.customMessage.clear();
        handling.endNote.clear();
        handling.action = HandlerAction::Full;
        handling.endAction = EndAction::None;
        handling.dialogKind = options.DialogKind();
        handling.filterApplied = false;
        ApplyFilters(a, options, handling);
        InSection(3);
        handling.duplicate = false;
        handling.sendWanted = SendConfigured(options);

        switch (handling.action) {
            case HandlerAction::Previous:
                result = true;
                break;
            case HandlerAction::Nothing:
                result = false;
                break;
            case HandlerAction::Full:
                result = FullHandling(a, record, options, handling, paused);
                break;
        }

        InSection(18);
        paused.resume();
        const bool inBackground = SendsInBackground(options, handling);
        InSection(17);
        if (!inBackground) handling.stack.reset();
        if (!handling.terminateRequested) RequestEndAction(handling.endAction);
        if (HasBit(options.BehaviourFlags(), AlwaysRunPreviousHandling)) result = true;
        if (a.catchKind != CatchKind::ThreadProcedure && !inBackground) CarryOutEndAction();
    } catch (...) {
        paused.resume();
        ReportInternalError(std::to_string(handling.progressSection));
    }
    handling.threadSnapshot.reset();
    state.RegistryBypass = false;
    return result;
}

}  // namespace faultra
