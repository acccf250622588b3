/*
 * Runs the runtime's start-up and shut-down as two entries of the library's unit table. The core
 * unit records whether the code runs inside the development environment. The runtime unit runs
 * StartUp and then takes the memory reserve; at the end it runs ShutDown and then releases the
 * reserve. StartUp fills the shared RuntimeState and start-up facts, and outside the development
 * environment it stops early when the module carries no runtime data; otherwise it builds the
 * thread registry, installs its steps and procedure variables, enables the runtime, and plugs in
 * the capture points and the leak hand-over. ShutDown undoes these steps and leaves the runtime
 * inactive.
 */
#include "crash/capture/lifecycle/RuntimeLifecycle.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "base/ModuleAddress.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/MemoryReserve.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/Warnings.h"
#include "crash/capture/delivery/OutboxSending.h"
#include "crash/capture/firstchance/RaiseSnapshot.h"
#include "crash/capture/handling/DispatcherLock.h"
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/InternalErrorLog.h"
#include "crash/capture/handling/SendThread.h"
#include "crash/capture/lifecycle/LeakHandOver.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/FirstChance.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/capture/watchdog/FreezeWatchdog.h"
#include "crash/capture/web/WebPages.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/ModuleData.h"
#include "crash/config/OperatingSystem.h"
#include "crash/config/ProtectedSection.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/dialogs/ReportDialogs.h"
#include "crash/dialogs/SendProgress.h"
#include "crash/hook/HookingLayer.h"
#include "crash/leaks/LeaksUnit.h"
#include "crash/report/screenshot/ScreenshotSteps.h"
#include "rtl/Exceptions.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

const LPCSTR kHandCursor = MAKEINTRESOURCEA(32649);
const LPCSTR kArrowCursor = MAKEINTRESOURCEA(32512);

// Null until SetLifecycleTrace sets it, and Trace does nothing while it is null.
void (*trace)(const char*) = nullptr;
void Trace(const char* step) {
    if (trace) trace(step);
}

// Process-wide state shared by StartUp and ShutDown. The registry is owned here and lent by raw
// pointer through SetThreadRegistry. capturePointsInstalled lets ShutDown remove the points only
// when StartUp put them in.
struct LifecycleState {
    bool insideDevelopmentEnvironment = false;
    std::unique_ptr<TFaultraThreadsList> registry;
    bool capturePointsInstalled = false;
};

LifecycleState& State() {
    static LifecycleState state;
    return state;
}

// Unit-phase observer callbacks, installed at start-up. Search in FirstChance reads both flags and
// bypasses its cache while either is set.
void InitializationDone() { Runtime().initializing = false; }
void FinalizationStarting() { Runtime().finalizing = true; }

// Taking the address of a function defined here yields the handle of the module this code is
// linked into, whether that module is a library or the program.
HMODULE ThisModule() { return base::ModuleContaining(reinterpret_cast<const void*>(&ThisModule)); }

// A library module whose program carries a runtime of this version or newer
// hands its exceptions and threads to the program's runtime. The library
// is always linked into the module, so its hooks are the module's own.
void ComputeForwarding(RuntimeState& runtime) {
    // In the program itself thisModule equals GetModuleHandleA(nullptr), so forwarding is false.
    // Only a library module whose program has usable data forwards.
    runtime.forwarding = runtime.thisModule != runtime.mainModule && HasUsableData(runtime.mainModule);
    runtime.ownHooks = true;
}

void* ThreadsExceptionAddress() { return RaiseAddressOf(rtl::CurrentThrownObject()); }

std::string HandledObjectClass() { return History().handledClass; }

void StartUp() {
    LifecycleState& state = State();
    RuntimeState& runtime = Runtime();
    RuntimeFacts& facts = StartUpFactsToRecord();
    const OsVersion os = RunningOsVersion();
    // The link cursor resource depends on the OS version: one id on Windows 95 and NT 4, the other
    // everywhere else.
    facts.linkCursor = IsWindows95(os) || IsWindowsNT4(os) ? kArrowCursor : kHandCursor;
    SetInternalErrorHandler(ReportInternalError);
    Trace("internal error handler");

    runtime.thisModule = ThisModule();
    runtime.mainModule = GetModuleHandleA(nullptr);
    ComputeForwarding(runtime);
    runtime.active = true;
    // The runtime stays disabled until every step below has run. FirstChanceProcessing returns
    // while enabled is false, so raises during start-up are not dispatched.
    runtime.enabled = false;
    char folder[MAX_PATH] = {};
    // The buffer is zeroed, so a failed call, or a path longer than MAX_PATH, leaves the start
    // directory empty.
    GetCurrentDirectoryA(sizeof folder, folder);
    facts.startDirectory = folder;
    runtime.initializing = true;
    runtime.finalizing = false;
    NoteRestartMark();
    CurrentCaptureState() = TThreadCaptureState{};
    // Allocated here and released at the end of ShutDown.
    TheRaiseSnapshot().allocate();
    TheHandlerSearchCache().clear();

    if (!state.insideDevelopmentEnvironment) {
        rtl::SetUnitPhaseObserver({InitializationDone, FinalizationStarting});
        Trace("unit markers");
        const HMODULE module = ThisModule();
        // A module with neither a data resource nor appended data runs inactive. ShutDown then
        // skips both the wait and the handle close, and finds no capture points to remove.
        if (!HasDataResource(module) && !HasAppendedData(module)) {
            runtime.active = false;
            Trace("no runtime data");
            return;
        }
    }

    // The module is looked up by its base address as a 32-bit value. When it is not listed, null
    // options are activated, and RuntimeOptions() is null-checked at the end of StartUp.
    TFaultraModuleInfo* ownModule =
        ProcessModules().FindModule(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ThisModule())));
    SetRuntimeModule(ownModule);
    ActivateModuleOptions(ownModule ? ownModule->Settings.get() : nullptr);
    Trace("options");
    facts.mainStackBase = CurrentStackBase();
    runtime.mainThreadId = GetCurrentThreadId();
    GetLocalTime(&facts.startTime);
    state.registry = std::make_unique<TFaultraThreadsList>();
    // The main thread is registered first, and ShutDown relies on it being at index 0.
    state.registry->registerMainThread();
    SetThreadRegistry(state.registry.get());
    Trace("thread registry");
    ClearWarning();
    History() = HandlingHistory{};
    InstallReportDialogs();
    InstallScreenshotSteps();
    InstallWebPageSteps();
    // Points the shared procedure variables at this runtime's functions. Other units call through
    // them.
    SendingProgressWindowOpen = SendProgressWindowOpen;
    ClearCurrentRaise();
    CurrentExceptionAddress = ThreadsExceptionAddress;
    HandledExceptionClass = HandledObjectClass;
    runtime.enabled = true;

    // ComputeForwarding always sets ownHooks, so this depends on being outside the development
    // environment and on a hooking layer existing.
    if (!state.insideDevelopmentEnvironment && runtime.ownHooks) {
        if (HookingLayer* hooks = HookingLayer::Current()) {
            InstallCapturePoints(*hooks);
            state.capturePointsInstalled = true;
            Trace("capture points");
        }
    }
    if (!state.insideDevelopmentEnvironment && LeakCatching()) PlugLeakHandOver();
    SetFreezeWatchdogSwitch(SwitchFreezeWatchdog);
    if (RuntimeOptions() && RuntimeOptions()->HandlingEnabled()) StartFreezeWatchdog();
}

void ShutDown() {
    LifecycleState& state = State();
    RuntimeState& runtime = Runtime();
    // The waits run only for an active runtime, which is the only case in which sends can have
    // started.
    if (runtime.active) {
        // A report in progress ends first, one on its way in the background too.
        WaitForSendThreads();
        WaitForOutboxSending();
        // Taking the recursive lock and releasing it at once waits for a dispatch running on
        // another thread to finish.
        std::lock_guard<std::recursive_mutex> wait(DispatcherLock());
    }
    SetFreezeWatchdogSwitch(nullptr);
    StopFreezeWatchdog();
    // Resetting the flag keeps a second ShutDown from removing the points again.
    if (state.capturePointsInstalled) {
        RemoveCapturePoints();
        state.capturePointsInstalled = false;
        Trace("capture points removed");
    }
    // Disabled before the registry is freed, so a raise from here on is ignored by
    // FirstChanceProcessing.
    runtime.enabled = false;
    if (runtime.active && state.registry && state.registry->count() > 0) {
        // The main thread's duplicated handle, registered first.
        CloseHandle(state.registry->at(0)->ThreadHandle);
        state.registry->at(0)->ThreadHandle = nullptr;
    }
    // The global pointer is cleared before the list it points to is destroyed.
    SetThreadRegistry(nullptr);
    state.registry.reset();
    Trace("thread registry freed");
    // This must come before ActivateModuleOptions(nullptr) below, which frees the options the leak
    // report needs.
    if (runtime.active && LeakCatching()) KeepOptionsForLeakReport();
    ActivateModuleOptions(nullptr);
    SetRuntimeModule(nullptr);
    ProcessModules().clear();
    runtime.active = false;
    rtl::SetUnitPhaseObserver({});
    TheRaiseSnapshot().release();
    TheHandlerSearchCache().clear();
    Trace("inactive");
}

// A fault in start-up or shut-down is logged (for developers) and otherwise
// silent: the program runs on without its crash reporter.
void Guarded(void (*routine)(), const char* section) {
    try {
        // Only rtl::EAbort is caught here, so any other exception still propagates out.
        RunProtectedSection(routine, section);
    } catch (const rtl::EAbort&) {
    }
}

void InitializeCore() { State().insideDevelopmentEnvironment = InsideDevelopmentEnvironment(); }

void InitializeRuntime() {
    // The reserve is taken after StartUp whether StartUp finished, returned early or aborted.
    Guarded(StartUp, "ExceptionLog.Init");
    MemoryReserve::Take();
}

void FinalizeRuntime() {
    Guarded(ShutDown, "ExceptionLog.Done");
    MemoryReserve::Release();
}

void FinalizeCore() { State().insideDevelopmentEnvironment = false; }

void InitializeCoreUnit() { RunProtectedSection(InitializeCore, "QCore.Init"); }
void FinalizeCoreUnit() { RunProtectedSection(FinalizeCore, "QCore.Done"); }

}  // namespace

// The unit names match the section names given to RunProtectedSection.
const rtl::Unit kCoreUnit = {"QCore", InitializeCoreUnit, FinalizeCoreUnit};
const rtl::Unit kRuntimeUnit = {"ExceptionLog", InitializeRuntime, FinalizeRuntime};

// Passing nullptr turns the tracing off.
void SetLifecycleTrace(void (*newTrace)(const char*)) { trace = newTrace; }

}  // namespace faultra
