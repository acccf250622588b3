/*
 * Builds the body of a report: the call stacks and bug identifier, the pausing of other threads,
 * and refreshed module and process lists. It also fills the exception record, builds the report
 * text, runs the duplicate check with its outbox count, and publishes the environment. The record
 * receives raw pointers to the exception's stack list, OS record and CPU context, and to the
 * process module list. The record is made current before the duplicate check, and Dispatcher's
 * ClearCaptureState sets the current record back to null once handling ends.
 */
#include "base/AddressValue.h"
#include "base/ModuleAddress.h"
#include "crash/capture/Warnings.h"
#include "crash/capture/delivery/Outbox.h"
#include "crash/capture/handling/BugIdentifier.h"
#include "crash/capture/handling/EnvironmentVariables.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/MessageCleanUp.h"
#include "crash/capture/handling/ModuleTexts.h"
#include "crash/capture/handling/PausedThreads.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/capture/threads/ExceptionCallStack.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/capture/threads/ThreadsList.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/system/ExceptionFacts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/system/ProgramFacts.h"

namespace faultra {
namespace {

// The call stacks of the faulting thread (from the raise, or the list the
// capture point made) and of the threads the options ask for; then the bug
// identifier, which reads the faulting thread's frames.
void BuildCallStacks(ExceptionBeingHandled& exception) {
    // A fresh list is made on every call. It stays empty when there is no thread snapshot or
    // registry; then IdentifierFrames yields no frames, and the identifier hashes only the texts
    // and the type name.
    exception.stack = std::make_shared<TFaultraStackList>();
    const FaultingThread& thread = exception.thread;
    const uint32_t address = base::AddressValue(exception.record.RaiseAddress);
    // The faulting stack is passed as 32-bit values: the raise address, the cursor and the top.
    // The cursor and top point into the raise snapshot's copy when WalkStackCopy has set them.
    const FaultingThreadStack faulting{thread.id, address, static_cast<uint32_t>(thread.stackCursor),
                                       static_cast<uint32_t>(thread.stackTop), thread.preparedStack};
    TFaultraThreadsList* registry = ThreadRegistry();
    if (exception.threadSnapshot && registry)
        BuildExceptionCallStack(*exception.stack, faulting, *exception.threadSnapshot, *registry,
                                exception.options->CallStackFlags());
    // The report's own "Name/Description" and "Module Name" values.
    exception.bugIdentifier = BugIdentifier(ProgramNameAndDescription(), ModuleNameOfAddress(address),
                                            exception.thrown.reportTypeName, IdentifierFrames(*exception.stack));
}

}  // namespace

void ComposeReport(ExceptionBeingHandled& exception) {
    TFaultraModuleOptionsEx& options = *exception.options;
    TFaultraExceptionRecord& record = exception.record;
    InProgress(exception, Progress::CallStacks);
    BuildCallStacks(exception);
    InProgress(exception, Progress::PausingThreads);
    // Threads are not paused when a library thread procedure catches, and pausing needs the
    // snapshot DecideHandling took. The faulting thread's id is passed along.
    if (exception.catchKind != CatchKind::ThreadProcedure && exception.threadSnapshot)
        PauseThreads(exception.pausedThreads, *exception.threadSnapshot, options.BehaviourFlags(), exception.thread.id);

    InProgress(exception, Progress::ModuleLists);
    exception.continueHandling = true;
    // Module and process lists are refreshed only when the log flags ask for module sections.
    if (HasBit(options.LogFlags(), ModulesSections)) {
        ProcessModules().RefreshModules();
        RunningProcesses().RefreshProcesses();
    }

    InProgress(exception, Progress::RecordFilled);
    // The raw pointer stays valid while exception.stack holds the list.
    record.StackTrace = exception.stack.get();
    record.OsExceptionInfo = exception.thread.osRecord;
    record.CpuContext = exception.thread.context;
    InProgress(exception, Progress::ReportBuilt);
    BuildReport(exception);
    InProgress(exception, Progress::ModulesRecorded);
    record.LoadedModules = &ProcessModules();
    InProgress(exception, Progress::Duplicate);
    SetCurrentExceptionRecord(&record);
    // Duplicates are judged by bug identifier and report text. A duplicate is counted in the
    // outbox only when sending is configured.
    exception.duplicate = CountLoggedDuplicate(options, exception.bugIdentifier, exception.reportText);
    // An error that recurs while its report waits in the outbox is counted
    // there rather than queued again.
    if (exception.duplicate && SendConfigured(options)) TOutbox(options).CountRecurrence(exception.bugIdentifier);
    InProgress(exception, Progress::WarningCleared);
    ClearWarning();
    InProgress(exception, Progress::Environment);
    // The first module texts are those of the executable (GetModuleHandleA with null); the second
    // are those of the module holding the raise address.
    PublishEnvironment(TextsOfModule(GetModuleHandleA(nullptr)),
                       TextsOfModule(base::ModuleContaining(record.RaiseAddress)),
                       CleanedMessage(exception.thrown.reportMessage), exception.reportText);
}

}  // namespace faultra
