#include "crash/capture/lifecycle/RuntimeLifecycle.h"

#include <windows.h>

#include <memory>
#include <string>

#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/hook/HookingLayer.h"
#include "crash/capture/lifecycle/InternalErrorLog.h"
#include "crash/capture/lifecycle/MemoryReserve.h"
#include "crash/capture/lifecycle/Warnings.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/ModuleData.h"
#include "crash/config/OperatingSystem.h"
#include "crash/config/ProtectedSection.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

const LPCSTR kHandCursor = MAKEINTRESOURCEA(32649);
const LPCSTR kArrowCursor = MAKEINTRESOURCEA(32512);

void (*trace)(const char*) = nullptr;
void Trace(const char* step) {
    if (trace) trace(step);
}

struct LifecycleState {
    bool insideDevelopmentEnvironment = false;
    RuntimeFacts facts{kHandCursor, {}, {}, nullptr};
    TFaultraModuleInfo* ownModule = nullptr;  // a record of the process's module list
    std::unique_ptr<TFaultraThreadsList> registry;
};

LifecycleState& State() {
    static LifecycleState state;
    return state;
}

void InitializationDone() { Runtime().initializing = false; }
void FinalizationStarting() { Runtime().finalizing = true; }

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

void StartUp() {
    LifecycleState& state = State();
    RuntimeState& runtime = Runtime();
    const OsVersion os = RunningOsVersion();
    state.facts.linkCursor = IsWindows95(os) || IsWindowsNT4(os) ? kArrowCursor : kHandCursor;
    SetInternalErrorHandler(ReportInternalError);
    Trace("internal error handler");

    // A program module never forwards; its hooks are its own.
    runtime.forwarding = false;
    runtime.mainModule = GetModuleHandleA(nullptr);
    runtime.active = true;
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    state.facts.startDirectory = folder;
    runtime.initializing = true;
    runtime.finalizing = false;
    CurrentCaptureState() = TThreadCaptureState{};

    if (!state.insideDevelopmentEnvironment) {
        rtl::SetUnitPhaseObserver({InitializationDone, FinalizationStarting});
        Trace("unit markers");
        const HMODULE module = ThisModule();
        if (!HasDataResource(module) && !HasAppendedData(module)) {
            runtime.active = false;
            Trace("no runtime data");
            return;
        }
    }

    state.ownModule = ProcessModules().FindModule(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ThisModule())));
    ActivateModuleOptions(state.ownModule ? state.ownModule->Settings.get() : nullptr);
    Trace("options");
    state.facts.mainStackBase = CurrentStackBase();
    runtime.mainThreadId = GetCurrentThreadId();
    GetLocalTime(&state.facts.startTime);
    state.registry = std::make_unique<TFaultraThreadsList>();
    state.registry->registerMainThread();
    SetThreadRegistry(state.registry.get());
    Trace("thread registry");
    ClearWarning();

    if (!state.insideDevelopmentEnvironment) {
        if (HookingLayer* hooks = HookingLayer::Current()) {
            InstallThreadWrappers(hooks->imports, {""});
            Trace("thread wrappers");
        }
    }
}

void ShutDown() {
    LifecycleState& state = State();
    RuntimeState& runtime = Runtime();
    if (runtime.active && state.registry && state.registry->count() > 0) {
        // The main thread's duplicated handle, registered first.
        CloseHandle(state.registry->at(0)->ThreadHandle);
        state.registry->at(0)->ThreadHandle = nullptr;
    }
    SetThreadRegistry(nullptr);
    state.registry.reset();
    Trace("thread registry freed");
    ActivateModuleOptions(nullptr);
    state.ownModule = nullptr;
    ProcessModules().clear();
    runtime.active = false;
    rtl::SetUnitPhaseObserver({});
    Trace("inactive");
}

// A fault in start-up or shut-down is logged (for developers) and otherwise
// silent: the program runs on without its crash reporter.
void Guarded(void (*routine)(), const char* section) {
    try {
        RunProtectedSection(routine, section);
    } catch (const rtl::EAbort&) {
    }
}

void InitializeCore() { State().insideDevelopmentEnvironment = InsideDevelopmentEnvironment(); }

void InitializeRuntime() {
    Guarded(StartUp, "ExceptionLog.Init");
    MemoryReserve::Take();
}

void FinalizeRuntime() {
    Guarded(ShutDown, "ExceptionLog.Done");
    MemoryReserve::Release();
}

void InitializeCoreUnit() { RunProtectedSection(InitializeCore, "QCore.Init"); }

}  // namespace

const rtl::Unit kCoreUnit = {"QCore", InitializeCoreUnit, nullptr};
const rtl::Unit kRuntimeUnit = {"ExceptionLog", InitializeRuntime, FinalizeRuntime};

const RuntimeFacts& StartUpFacts() { return State().facts; }

bool RuntimeActive() { return Runtime().active; }

TFaultraModuleOptionsEx* RuntimeOptions() {
    return Runtime().active && State().ownModule ? State().ownModule->Settings.get() : nullptr;
}

void SetLifecycleTrace(void (*newTrace)(const char*)) { trace = newTrace; }

}  // namespace faultra
