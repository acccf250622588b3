/*
 * Decides whether an exception reaches the handler, then runs it. Dispatch returns early when the
 * runtime is inactive, for EAbort objects, for a thread already inside handling, for safe-call
 * messages unless they are to be handled, and when handling is disabled. Otherwise it holds the
 * recursive dispatcher lock and records thread and thrown-object facts. It then runs
 * HandleException either on the raising thread or on a separate exception thread, which this
 * thread waits for, and finally clears the thread's capture state. The memory reserve stays
 * released for the whole call.
 */
#include "crash/capture/handling/Dispatcher.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "crash/capture/FocusSnapshot.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/MemoryReserve.h"
#include "crash/capture/ReportedException.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/handling/DispatcherLock.h"
#include "crash/capture/handling/ExceptionThread.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/handling/Handler.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/ExceptionRecord.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/ThrownTypes.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

constexpr const char* kSafeCallPrefix = "[SafeCall Exception]: ";
// The largest number of messages pumped per round of the wait loop.
constexpr int kMessagesPerRound = 11;

// The out-of-memory reserve is given up while an exception is handled.
struct ReserveReleased {
    // The constructor releases the reserve and the destructor takes it back, so the reserve
    // returns on every exit path, early returns included.
    ReserveReleased() { MemoryReserve::Release(); }
    ~ReserveReleased() { MemoryReserve::Take(); }
};

struct HandlingScope {
    // Dispatch checks this flag before taking the lock, so a raise inside handling on the same
    // thread returns false instead of waiting on the lock.
    explicit HandlingScope(TThreadCaptureState& state) : state_(state) { state_.HandlingActive = true; }
    ~HandlingScope() { state_.HandlingActive = false; }
    TThreadCaptureState& state_;
};

bool IsInputMessage(UINT message) {
    // Non-client mouse, key, system key and client mouse message ranges.
    return (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_SYSKEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

// The main thread keeps its windows painted while it waits, but input to
// them is refused with a beep.
void PumpSomeMessages() {
    MSG message;
    // At most kMessagesPerRound messages per call, so the wait loop keeps checking the thread and
    // the pending callbacks between rounds.
    for (int i = 0; i < kMessagesPerRound && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        // WM_QUIT is removed from the queue but never dispatched.
        if (message.message == WM_QUIT) continue;
        if (IsInputMessage(message.message)) {
            MessageBeep(0);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Waits for the exception thread, pumping (on the main thread, when the
// dialog lets it) and running the routines the handler leaves for this
// thread. A fault while waiting ends the exception thread.
void WaitFor(TExceptionThread& thread, const ExceptionBeingHandled& exception, bool mayPump) {
    const bool mainThread = GetCurrentThreadId() == Runtime().mainThreadId;
    bool pumping = mainThread && mayPump;
    try {
        while (thread.running()) {
            // A throw from pumping stops pumping for the rest of the wait, while callbacks still
            // run.
            if (pumping && exception.faultingThreadMayPump) {
                try {
                    PumpSomeMessages();
                } catch (...) {
                    pumping = false;
                }
            }
            // Routines the handler leaves for this thread run about every 10 ms until the
            // exception thread stops.
            RunPendingCallback();
            Sleep(10);
        }
    } catch (...) {
        // After a fault the exception thread is terminated with exit code 1, and waitFor below
        // still runs.
        TerminateThread(thread.handle(), 1);
    }
    thread.waitFor();
}

void MarkSafeCallMessage(const ExceptionBeingHandled& exception) {
    if (!exception.thrown.libraryException) return;
    auto* object = const_cast<rtl::Exception*>(CaughtAs<rtl::Exception>(*exception.thrown.type, exception.object));
    // The prefix is added only when it is missing, so marking the same object twice adds it once.
    if (object->message().find(kSafeCallPrefix) == std::string::npos)
        object->setMessage(kSafeCallPrefix + object->message());
}

// What the thrown object is, decided once for the whole handling.
ThrownObjectFacts FactsOfThrown(const void* object, const EXCEPTION_RECORD* osRecord) {
    ThrownObjectFacts facts;
    facts.type = TypeOfThrown(object);
    // libraryException is true only when the thrown type is known.
    facts.libraryException = facts.type && LibraryExceptionOf(object);
    facts.className = ClassNameOf(object);
    facts.message = MessageOf(object);
    facts.reportTypeName = ReportTypeName(object);
    facts.reportMessage = ReportMessage(object, osRecord);
    return facts;
}

// Thread facts only the faulting thread can take. The watchdog hands over
// the frozen main thread, which it holds suspended.
void TakeThreadFacts(FaultingThread& thread, const RuntimeState& runtime) {
    const DWORD mainThreadId = runtime.mainThreadId;
    const DWORD caller = GetCurrentThreadId();
    // When the watchdog thread calls, the frozen main thread's id stands for the faulting thread.
    thread.id = caller == runtime.watchdogThreadId && caller != 0 ? mainThreadId : caller;
    const FocusSnapshot focus = TakeFocusSnapshot(mainThreadId);
    thread.focusedControlClass = focus.className;
    thread.focusedControlText = focus.text;
    thread.focusedWindow = focus.window;
    thread.cursor = focus.cursor;
    FillFromCaptureState(thread);
}

void NoteLastReported(TThreadCaptureState& state, const ExceptionBeingHandled& exception) {
    const std::string& className = exception.thrown.className;
    // Longer class names are cut at the array size minus one, and the name always ends with a
    // terminator.
    std::strncpy(state.LastReportedClass, className.c_str(), sizeof state.LastReportedClass - 1);
    state.LastReportedClass[sizeof state.LastReportedClass - 1] = '\0';
    state.LastReportedAddress = exception.receivedAddress;
}

void ClearCaptureState(TThreadCaptureState& state) {
    ClearCurrentRaise();
    state.WalkStart = 0;
    state.SavedContext.ContextFlags = 0;
    state.SavedOsInfo = EXCEPTION_RECORD{};
    SetCurrentExceptionRecord(nullptr);
}

}  // namespace

void WalkStackCopy(FaultingThread& thread, const RaiseSnapshot::Copy& copy) {
    // A null copy leaves the thread untouched. Otherwise the cursor and top span the copied bytes,
    // and the origin maps them back to the thread's real stack.
    if (!copy.bytes) return;
    thread.stackCursor = reinterpret_cast<uintptr_t>(copy.bytes);
    thread.stackTop = thread.stackCursor + copy.size;
    thread.stackCopyOrigin = copy.origin;
}

bool Dispatch(ExceptionBeingHandled& exception, const HandlingFlow& flow) {
    const RuntimeState& runtime = Runtime();
    if (!runtime.active || InheritsFrom(exception.object, "EAbort")) return true;
    const TFaultraModuleOptionsEx* moduleOptions = RuntimeOptions();
    const uint16_t behaviour = moduleOptions ? moduleOptions->BehaviourFlags() : 0;
    // Pumping is off for stack overflows, and when library threads are paused unless the main
    // thread is exempt.
    const bool mayPump = !InheritsFrom(exception.object, "EStackOverflow") &&
                         !(HasBit(behaviour, PauseLibraryThreads) && !HasBit(behaviour, MainThreadNotPaused));

    // Before the lock: the handler's own thread must never wait for it.
    TThreadCaptureState& state = CurrentCaptureState();
    // Returns false without releasing the reserve or taking the lock.
    if (state.HandlingActive) return false;
    ReserveReleased reserve;
    std::lock_guard<std::recursive_mutex> hold(DispatcherLock());
    HandlingScope handling(state);

    TakeThreadFacts(exception.thread, runtime);
    exception.thrown = FactsOfThrown(exception.object, exception.thread.osRecord);
    // A message that starts with the safe-call prefix returns false unless HandleSafecallErrors is
    // set. The lock and flag scopes end on return.
    if (!HasBit(behaviour, HandleSafecallErrors) && exception.thrown.message.rfind(kSafeCallPrefix, 0) == 0)
        return false;
    if (moduleOptions && !moduleOptions->HandlingEnabled()) return true;

    // Only exceptions not yet handled are noted as the thread's last reported class and address.
    if (!exception.handled) NoteLastReported(state, exception);
    RememberReported(exception.object, exception.receivedAddress);

    // A leak report at shut-down, and a library's exceptions while its units
    // start or stop, are handled right here: no thread may be started then.
    bool result = true;
    // Memory leak reports, and exceptions in a module other than the executable while it
    // initializes or finalizes, are handled on this thread.
    exception.handlingDirectly =
        InheritsFrom(exception.object, "EMemoryLeak") ||
        (runtime.thisModule != GetModuleHandleA(nullptr) && (runtime.initializing || runtime.finalizing));
    if (exception.handlingDirectly) {
        result = HandleException(exception, flow);
    } else {
        auto thread = std::make_unique<TExceptionThread>(exception, flow);
        thread->create(true);
        // The priority is raised before start, so the handler runs at its highest priority from
        // the start.
        SetThreadPriority(thread->handle(), THREAD_PRIORITY_HIGHEST);
        thread->start();
        WaitFor(*thread, exception, mayPump);
        result = thread->result();
    }

    ClearCaptureState(state);
    // With the prefix added, if the same object reaches Dispatch again the check near the start
    // returns false, unless HandleSafecallErrors is set.
    if (exception.catchKind == CatchKind::SafeCall) MarkSafeCallMessage(exception);
    return result;
}

}  // namespace faultra
