/*
 * Runs one background thread that probes the main window with WM_NULL messages. Once the window
 * stays silent for the options' freeze timeout, it suspends the main thread, reads its registers
 * and dispatches an EFrozenApplication report built from them. Start and stop go through a
 * mutex-guarded single instance, and the thread's id is published in the runtime state. The
 * silence count restarts after every answered probe and after every report. Each wait checks
 * terminated(), so stopping does not wait out a long sleep.
 */
#include "crash/capture/watchdog/FreezeWatchdog.h"

#include <windows.h>

#include <mutex>

#include "crash/capture/MainWindow.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/handling/Dispatcher.h"
#include "crash/capture/handling/DispatcherLock.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/ModuleOptionsEx.h"
#include "rtl/Thread.h"
#include "rtl/UnthrownObject.h"

namespace faultra {

RTL_DEFINE_CLASS_INFO(EFrozenApplication, rtl::Exception);

namespace {

// Each silent probe counts as 50 ms, so a 5 s timeout needs 100 unanswered probes in a row; after
// an answer the thread rests 6 steps, about 300 ms.
constexpr UINT kProbeTimeoutMs = 50;
constexpr DWORD kStepMs = 50;
constexpr int kPausesAfterAnswer = 6;
constexpr int kFrozenText = 156;

}  // namespace

// The thread class's name is how the thread registry knows the runtime's own
// threads: it must stay "faultra::TFreezeThread".
class TFreezeThread : public rtl::Thread {
public:
    // Opened with the rights reportFrozenMainThread needs to suspend, read the context and resume;
    // a null handle makes every report return at once.
    TFreezeThread()
        : mainThread_(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                 Runtime().mainThreadId)) {}
    ~TFreezeThread() override {
        if (mainThread_) CloseHandle(mainThread_);
    }

protected:
    void Execute() override;

private:
    HWND awaitMainWindow();
    // Sleeps in steps, ending early when asked to end.
    void pause(int steps);
    void reportFrozenMainThread();

    HANDLE mainThread_;
};

namespace {

TFreezeThread* watchdog = nullptr;
std::mutex watchdogLock;

// With no options this gives 0, and the inner probe loop then ends after a single probe.
uint32_t TimeoutMs() {
    TFaultraModuleOptionsEx* options = RuntimeOptions();
    return options ? options->FreezeTimeoutSecs() * 1000u : 0;
}

}  // namespace

// Returns null only when asked to end while no main window exists; until then it polls once per
// step.
HWND TFreezeThread::awaitMainWindow() {
    HWND window = FindProcessMainWindow();
    while (!window && !terminated()) {
        Sleep(kStepMs);
        window = FindProcessMainWindow();
    }
    return window;
}

void TFreezeThread::pause(int steps) {
    for (int i = 0; i < steps && !terminated(); ++i) Sleep(kStepMs);
}

void TFreezeThread::Execute() {
    while (!terminated()) {
        uint32_t silentMs = 0;
        do {
            HWND window = awaitMainWindow();
            // A null window means the thread was asked to end, so probing stops.
            if (!window) break;
            DWORD_PTR answer = 0;
            const DWORD sent = GetTickCount();
            if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kProbeTimeoutMs, &answer)) {
                silentMs = 0;
                pause(kPausesAfterAnswer);
            } else {
                // A window the system already counts as hung fails at once:
                // the silence is counted in time, not in probes.
                const DWORD waited = GetTickCount() - sent;
                // Example: a hung window fails after 2 ms, so the thread sleeps the other 48 ms
                // before adding 50 to silentMs.
                if (waited < kStepMs) Sleep(kStepMs - waited);
                silentMs += kStepMs;
            }
        } while (!terminated() && silentMs < TimeoutMs());
        // With a timeout of 0, an answered probe leaves silentMs at 0, and the silentMs > 0 check
        // keeps that from counting as a freeze.
        if (!terminated() && silentMs > 0 && silentMs >= TimeoutMs()) reportFrozenMainThread();
    }
}

void TFreezeThread::reportFrozenMainThread() {
    // A report in progress holds the main thread on purpose: that is no freeze.
    std::unique_lock<std::recursive_mutex> handling(DispatcherLock(), std::try_to_lock);
    // try_to_lock means the watchdog never blocks behind a dispatcher that is busy.
    if (!handling.owns_lock() || !mainThread_) return;
    TThreadCaptureState& state = CurrentCaptureState();
    // The thread is suspended first so the context read below stays stable while it is used.
    SuspendThread(mainThread_);
    // Set on this thread's capture state for the whole report and cleared only after the resume.
    state.RegistryBypass = true;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    // A zero instruction or stack pointer gives nothing to walk, so no report is made, but the
    // thread is still resumed.
    if (GetThreadContext(mainThread_, &context) && context.Eip != 0 && context.Esp != 0) {
        try {
            const rtl::UnthrownObject<EFrozenApplication> frozen(RuntimeOptions()->GetText(kFrozenText));
            // The fault address is the main thread's instruction pointer. Its stack is described
            // from the saved stack pointer up to the main stack base recorded at start-up.
            ExceptionBeingHandled exception(frozen.get(), reinterpret_cast<void*>(context.Eip), false);
            exception.callingModule = Runtime().thisModule;
            exception.displayMode = DisplayMode::Desktop;
            exception.thread.context = &context;
            exception.thread.stackCursor = context.Esp;
            exception.thread.stackTop = reinterpret_cast<uintptr_t>(StartUpFacts().mainStackBase);
            Dispatch(exception);
        } catch (...) {
            // The main thread runs on whatever became of its report.
        }
    }
    // Reached on every path past the suspend, including a failed context read or a report that
    // threw.
    ResumeThreadWrapper(mainThread_);
    state.RegistryBypass = false;
}

namespace {

bool WatchdogWanted() {
    const TFaultraModuleOptionsEx* options = RuntimeOptions();
    if (!options || !options->FreezeDetection()) return false;
    // The watchdog is also left off when the runtime forwards and the behaviour flags hold
    // MainModuleRule.
    return !(Runtime().forwarding && HasBit(options->BehaviourFlags(), MainModuleRule));
}

}  // namespace

void StartFreezeWatchdog() {
    std::lock_guard<std::mutex> hold(watchdogLock);
    // Nothing starts inside the development environment, and a second start while one runs does
    // nothing.
    if (InsideDevelopmentEnvironment() || watchdog || !WatchdogWanted()) return;
    watchdog = new TFreezeThread;
    // The thread is created suspended so its priority and published id are in place before Execute
    // runs.
    watchdog->create(true);
    SetThreadPriority(watchdog->handle(), THREAD_PRIORITY_NORMAL);
    Runtime().watchdogThreadId = watchdog->threadId();
    watchdog->start();
}

void StopFreezeWatchdog() {
    std::lock_guard<std::mutex> hold(watchdogLock);
    if (InsideDevelopmentEnvironment() || !watchdog) return;
    watchdog->terminate();
    // A library's watchdog may not be waited for: its module may be on its way out.
    if (Runtime().thisModule != GetModuleHandleA(nullptr))
        TerminateThread(watchdog->handle(), 1);
    else
        watchdog->waitFor();
    // After the wait or the kill, the object goes and the id is cleared, so a later start creates
    // a fresh thread.
    delete watchdog;
    watchdog = nullptr;
    Runtime().watchdogThreadId = 0;
}

void SwitchFreezeWatchdog(bool run) {
    if (run)
        StartFreezeWatchdog();
    else
        StopFreezeWatchdog();
}

}  // namespace faultra
