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
#include "crash/capture/handling/HandlerState.h"
#include "crash/config/ExceptionRecord.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/ThrownTypes.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

constexpr const char* kSafeCallPrefix = "[SafeCall Exception]: ";
constexpr int kMessagesPerRound = 11;

// The out-of-memory reserve is given up while an exception is handled.
struct ReserveReleased {
    ReserveReleased() { MemoryReserve::Release(); }
    ~ReserveReleased() { MemoryReserve::Take(); }
};

struct HandlingScope {
    explicit HandlingScope(TThreadCaptureState& state) : state_(state) { state_.HandlingActive = true; }
    ~HandlingScope() { state_.HandlingActive = false; }
    TThreadCaptureState& state_;
};

bool IsInputMessage(UINT message) {
    return (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_SYSKEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

// The main thread keeps its windows painted while it waits, but input to
// them is refused with a beep.
void PumpSomeMessages() {
    MSG message;
    for (int i = 0; i < kMessagesPerRound && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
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
void WaitFor(TExceptionThread& thread, bool mayPump) {
    const bool mainThread = GetCurrentThreadId() == Runtime().mainThreadId;
    bool pumping = mainThread && mayPump;
    try {
        while (thread.running()) {
            if (pumping && Handling().faultingThreadMayPump) {
                try {
                    PumpSomeMessages();
                } catch (...) {
                    pumping = false;
                }
            }
            RunPendingCallback();
            Sleep(10);
        }
    } catch (...) {
        TerminateThread(thread.handle(), 1);
    }
    thread.waitFor();
}

bool SafeCallMessage(const void* object) { return MessageOf(object).rfind(kSafeCallPrefix, 0) == 0; }

void MarkSafeCallMessage(void* object) {
    const std::type_info* type = TypeOfThrown(object);
    if (!type || !LibraryExceptionOf(object)) return;
    auto* exception = const_cast<rtl::Exception*>(CaughtAs<rtl::Exception>(*type, object));
    if (exception->message().find(kSafeCallPrefix) == std::string::npos)
        exception->setMessage(kSafeCallPrefix + exception->message());
}

void ClearCaptureState(TThreadCaptureState& state) {
    ClearCurrentRaise();
    state.WalkStart = 0;
    state.SavedContext.ContextFlags = 0;
    state.SavedOsInfo = EXCEPTION_RECORD{};
    SetCurrentExceptionRecord(nullptr);
}

}  // namespace

bool Dispatch(const DispatchRequest& request) {
    const RuntimeState& runtime = Runtime();
    if (!runtime.active || InheritsFrom(request.object, "EAbort")) return true;
    const TFaultraModuleOptionsEx* moduleOptions = RuntimeOptions();
    const uint16_t behaviour = moduleOptions ? moduleOptions->BehaviourFlags() : 0;
    const bool mayPump = !InheritsFrom(request.object, "EStackOverflow") &&
                         !(HasBit(behaviour, PauseLibraryThreads) && !HasBit(behaviour, MainThreadNotPaused));

    // Before the lock: the handler's own thread must never wait for it.
    TThreadCaptureState& state = CurrentCaptureState();
    if (state.HandlingActive) return false;
    ReserveReleased reserve;
    std::lock_guard<std::recursive_mutex> hold(DispatcherLock());
    HandlingScope handling(state);

    if (!HasBit(behaviour, HandleSafecallErrors) && SafeCallMessage(request.object)) return false;
    if (moduleOptions && !moduleOptions->HandlingEnabled()) return true;

    HandlerArguments arguments;
    arguments.object = request.object;
    arguments.address = request.address;
    arguments.libraryRaise = request.libraryRaise;
    arguments.catchKind = request.catchKind;
    arguments.callingModule = request.callingModule;
    arguments.displayMode = request.displayMode;
    TExceptNotifyParams& params = arguments.params;
    params.IsHandled = request.handled;
    params.CpuContext = request.context;
    params.OsExceptionInfo = request.osRecord;
    params.StackTrace = request.stack;
    params.StackTop = request.stackTop;
    params.StackCursor = request.stackCursor;
    params.StackCopyOrigin = request.stackCopyOrigin;
    params.OwnerThreadId = GetCurrentThreadId();
    const FocusSnapshot focus = TakeFocusSnapshot(runtime.mainThreadId);
    params.FocusedControlClass = focus.className;
    params.FocusedControlText = focus.text;

    if (!request.handled) {
        const std::string className = ClassNameOf(request.object);
        std::strncpy(state.LastReportedClass, className.c_str(), sizeof state.LastReportedClass - 1);
        state.LastReportedClass[sizeof state.LastReportedClass - 1] = '\0';
        state.LastReportedAddress = request.address;
    }
    RememberReported(request.object, request.address);

    // A leak report at shut-down, and a library's exceptions while its units
    // start or stop, are handled right here: no thread may be started then.
    bool result = true;
    HandlerState& handlerState = Handling();
    handlerState.handlingDirectly =
        InheritsFrom(request.object, "EMemoryLeak") ||
        (runtime.thisModule != GetModuleHandleA(nullptr) && (runtime.initializing || runtime.finalizing));
    if (handlerState.handlingDirectly) {
        result = HandleException(std::move(arguments));
    } else {
        auto thread = std::make_unique<TExceptionThread>(std::move(arguments));
        thread->create(true);
        SetThreadPriority(thread->handle(), THREAD_PRIORITY_HIGHEST);
        thread->start();
        WaitFor(*thread, mayPump);
        result = thread->result();
    }

    ClearCaptureState(state);
    if (request.catchKind == CatchKind::SafeCall) MarkSafeCallMessage(request.object);
    return result;
}

}  // namespace faultra
