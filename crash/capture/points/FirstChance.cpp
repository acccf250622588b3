/*
 * Looks at each raise at first chance. A per-thread guard blocks nested calls and keeps
 * GetLastError unchanged. The raise is recorded, then filtered by runtime state and reportability,
 * and the stack is snapshotted. A handler search, cached by site, decides whether some catch will
 * take the exception; only raises that no handler will catch are dispatched.
 */
#include "crash/capture/points/FirstChance.h"

#include <windows.h>

#include "base/MemoryAccess.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/firstchance/RaiseSnapshot.h"
#include "crash/capture/handling/Dispatcher.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/ThrownTypes.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

// Taken with a compare-and-swap; a raise while it is held on this thread is
// not looked at.
class FirstChanceGuard {
public:
    // The last error is saved at construction and restored by the destructor. The flag goes from 0
    // to 1 only when it was free, so a raise inside processing on the same thread sees taken
    // false.
    FirstChanceGuard() : state_(CurrentCaptureState()), lastError_(GetLastError()) {
        taken_ = InterlockedCompareExchange(&state_.FirstChanceBusy, 1, 0) == 0;
    }
    ~FirstChanceGuard() {
        // Only the guard that took the flag releases it, so an inner failed guard leaves the outer
        // claim in place.
        if (taken_) InterlockedExchange(&state_.FirstChanceBusy, 0);
        SetLastError(lastError_);
    }
    FirstChanceGuard(const FirstChanceGuard&) = delete;
    FirstChanceGuard& operator=(const FirstChanceGuard&) = delete;

    bool taken() const { return taken_; }

private:
    TThreadCaptureState& state_;
    DWORD lastError_;
    bool taken_ = false;
};

// A thrown object of this module (its type known) needs no check before
// it is read, and its class is tested the quick way.
template <class Class>
bool Is(void* object, const std::type_info* type, const char* className) {
    // A known type is tested with CaughtAs; an unknown one by InheritsFrom on the class name.
    return type ? CaughtAs<Class>(*type, object) != nullptr : InheritsFrom(object, className);
}

bool Reportable(void* object, const std::type_info* type) {
    // EAbort is never reported, and an object of unknown type must pass IsValidObject first.
    return (type || IsValidObject(object)) && !Is<rtl::EAbort>(object, type, "EAbort");
}

HandlerSearchResult Search(void* object, const std::type_info& type, const RaiseSite& site) {
    RuntimeState& runtime = Runtime();
    // While units start or stop, the cache is neither read nor written.
    const bool unitsStartingOrStopping = runtime.initializing || runtime.finalizing;
    const TFaultraModuleOptionsEx* options = RuntimeOptions();
    const HandlerSearchRules rules{options && HasBit(options->BehaviourFlags(), HandleSafecallErrors)};
    const auto [limit, base] = base::CurrentStackBounds();
    const auto address = site.frameIp;
    HandlerSearchCache& cache = TheHandlerSearchCache();
    if (!unitsStartingOrStopping) {
        // The cache is keyed by type, frame address and stack pointer, with the current stack's
        // bounds given to the lookup.
        if (auto cached = cache.find(&type, address, site.stackPointer, limit, base)) return *cached;
    }
    HandlerSearchResult result = SearchHandler(object, type, site, rules);
    if (!unitsStartingOrStopping) cache.store(&type, address, site.stackPointer, result);
    return result;
}

}  // namespace

HandlerSearchCache& TheHandlerSearchCache() {
    // A single cache, cleared by StartUp and ShutDown.
    static HandlerSearchCache cache;
    return cache;
}

void FirstChanceProcessing(void* object, const std::type_info* type, void* address, bool libraryRaise,
                           const RaiseSite* site) {
    FirstChanceGuard guard;
    if (!guard.taken()) return;
    try {
        // The raise is recorded before the checks, so the last raise is kept even while the
        // runtime is inactive or disabled.
        RecordRaise({object, address, libraryRaise});
        const RuntimeState& runtime = Runtime();
        if (!runtime.active || !runtime.enabled || !Reportable(object, type)) return;

        TThreadCaptureState& state = CurrentCaptureState();
        // SavedContext flags are zero when the mapping found no readable context, and then no
        // stack pointer is passed.
        const uintptr_t savedStackPointer = state.SavedContext.ContextFlags ? state.SavedContext.Esp : 0;
        TheRaiseSnapshot().take(savedStackPointer, address, libraryRaise);

        HandlerSearchResult search;
        search.willBeHandled = false;
        if (runtime.forwarding) {
            // The main program's hooks see the same raise.
            search.willBeHandled = true;
        } else if (site && !Is<rtl::EStackOverflow>(object, type, "EStackOverflow")) {
            // When no type can be found, search stays not-handled and the raise is dispatched.
            if (!type) type = TypeOfThrown(object);
            if (type) search = Search(object, *type, *site);
        }
        if (search.willBeHandled) return;

        // Falls back to the raise's stack pointer when nothing earlier set a walk start.
        if (state.WalkStart == 0) state.WalkStart = state.RaiseStackPointer;
        ExceptionBeingHandled exception(object, address, libraryRaise);
        exception.catchKind = search.catchKind;
        exception.callingModule = runtime.thisModule;
        Dispatch(exception);
    } catch (...) {
        // Capture never lets a fault of its own reach the program.
    }
}

}  // namespace faultra
