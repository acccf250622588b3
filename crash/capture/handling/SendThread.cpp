/*
 * Runs delivery either on the handling thread, with program events raised on the faulting thread,
 * or on a background thread that owns a private copy of the exception. sendThreads counts
 * background sends from start to end. WaitForSendThreads polls that count and, once the send
 * budget is spent, cancels through EndSending. Both paths end in FinishSending, which removes the
 * attachments and may request the end action when crashes repeat too often.
 */
#include "crash/capture/handling/SendThread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "crash/capture/ProgramKind.h"
#include "crash/capture/handling/DispatcherLock.h"
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/EventGateway.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/MinidumpKeeping.h"
#include "crash/capture/handling/RepeatRule.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SendBudget.h"

namespace faultra {
namespace {

// Send threads started and not yet ended.
std::atomic<int> sendThreads{0};

// What the delivery reads, copied; the faulting thread's own object,
// context and exception record may be gone when the copy is sent.
std::unique_ptr<ExceptionBeingHandled> PrivateCopy(const ExceptionBeingHandled& exception) {
    // The copy gets no thrown object: the original may be freed once the faulting thread goes on.
    auto copy = std::make_unique<ExceptionBeingHandled>(nullptr, exception.receivedAddress, exception.libraryRaise);
    copy->handled = exception.handled;
    copy->catchKind = exception.catchKind;
    copy->callingModule = exception.callingModule;
    copy->displayMode = exception.displayMode;
    copy->thread.id = exception.thread.id;
    copy->thrown = exception.thrown;
    copy->time = exception.time;
    copy->options = std::make_unique<TFaultraModuleOptionsEx>(exception.options->ModuleFileName());
    copy->options->Assign(exception.options.get());
    copy->stack = exception.stack;
    copy->bugIdentifier = exception.bugIdentifier;
    copy->duplicate = exception.duplicate;
    copy->report = exception.report;
    copy->lastWebPage = exception.lastWebPage;
    copy->choices = exception.choices;
    copy->endAction = exception.endAction;
    copy->handledInProcess = exception.handledInProcess;
    copy->record = exception.record;
    // Pointers into the faulting thread's memory are cleared. The record's stack and options now
    // point at the copy's own objects, so they live as long as the copy does.
    copy->record.RaisedObject = nullptr;
    copy->record.OsExceptionInfo = nullptr;
    copy->record.CpuContext = nullptr;
    copy->record.StackTrace = copy->stack.get();
    copy->record.ActiveOptions = copy->options.get();
    copy->setReportText(exception.reportText);
    return copy;
}

DWORD WINAPI SendThreadBody(void* parameter) {
    // Takes ownership of the copy released by StartSendThread; it is deleted when this function
    // returns.
    std::unique_ptr<ExceptionBeingHandled> exception(static_cast<ExceptionBeingHandled*>(parameter));
    // Blocks until the dispatcher lock is free, so the handling that started this thread ends
    // first and nothing else is dispatched while sending.
    std::lock_guard<std::recursive_mutex> hold(DispatcherLock());
    try {
        // Events run directly on this thread. Any exception from delivery is swallowed, so
        // finishing, the count and the end action below still happen.
        DeliverReport(*exception, {[](const std::function<void()>& event) { event(); }, !IsConsoleProgram()});
    } catch (...) {
    }
    FinishSending(*exception);
    exception->stack.reset();
    --sendThreads;
    CarryOutEndAction();
    return 0;
}

}  // namespace

DeliveryContext ForegroundDelivery(ExceptionBeingHandled& exception) {
    return {[&exception](const std::function<void()>& event) { RaiseOnFaultingThread(exception, event); },
            !IsConsoleProgram()};
}

void StartSendThread(const ExceptionBeingHandled& exception) {
    ExceptionBeingHandled* copy = PrivateCopy(exception).release();
    // Counted before the thread exists, so a wait that runs right afterwards cannot miss it. If
    // creation fails, the count is undone and the copy the thread would have owned is deleted.
    ++sendThreads;
    // Created suspended so that its priority is raised before any of its code runs.
    const HANDLE thread = CreateThread(nullptr, 0, SendThreadBody, copy, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        --sendThreads;
        delete copy;
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
    ResumeThread(thread);
    // Only the handle is closed; the thread keeps running, and waiting happens through
    // sendThreads, not the handle.
    CloseHandle(thread);
}

void WaitForSendThreads() {
    const ULONGLONG start = GetTickCount64();
    while (sendThreads > 0 && GetTickCount64() - start < SendBudgetMs()) Sleep(10);
    // Zero means every send ended within the budget; otherwise sending is cancelled and the next
    // loop waits with no time limit.
    if (sendThreads == 0) return;
    // Its channels stop within a second once cancelled; what they did not
    // send is in the outbox.
    EndSending();
    while (sendThreads > 0) Sleep(10);
}

void FinishSending(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    if (Steps().deleteScreenshotFile) Steps().deleteScreenshotFile(exception);
    DeleteMinidumpAttachment();
    // A RepeatAction of 0 turns the rule off; otherwise the recorded crash times, checked against
    // RepeatCount within RepeatMinutes, decide whether that action is requested.
    if (options.RepeatAction() != 0 &&
        RepeatsTooOften(History().crashTimes, options.RepeatCount(), options.RepeatMinutes()))
        RequestEndAction(static_cast<EndAction>(options.RepeatAction()));
}

}  // namespace faultra
