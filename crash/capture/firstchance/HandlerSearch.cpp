/*
 * Predicts, before any unwinding, whether a thrown C++ object will be caught. It walks the stack
 * with _Unwind_Backtrace, skipping frames until the raising frame, and judges each later frame's
 * exception table against the thrown type with the runtime's own catch test. Walk carries the
 * state between VisitFrame calls: whether the raising frame has been met, and the path recorded so
 * far. Decide reclassifies catches in thread procedures, the unit runner and SafeCallInvoke.
 */
#include "crash/capture/firstchance/HandlerSearch.h"

#include <unwind.h>

#include "crash/capture/firstchance/ExceptionTables.h"
#include "rtl/SafeCall.h"
#include "rtl/Thread.h"
#include "rtl/UnitTable.h"

namespace faultra {
namespace {

// Frames further out than this are not recorded; such a walk is not cached.
constexpr size_t kMaxRecordedFrames = 64;

enum class Verdict { Continue, Caught, Terminates };

// started stays false until the frame at site.frameIp. recording turns off for good once 64 frames
// are kept.
struct Walk {
    const void* object;
    const std::type_info& type;
    const RaiseSite& site;
    const HandlerSearchRules& rules;
    HandlerSearchResult result;
    bool started = false;
    bool recording = true;
};

template <class Routine>
bool Is(uintptr_t regionStart, Routine* routine) {
    return regionStart == reinterpret_cast<uintptr_t>(routine);
}

bool IsThreadProcedure(uintptr_t regionStart) {
    return Is(regionStart, &rtl::RawThreadStart) || Is(regionStart, &rtl::ThreadObjectProc);
}

// An initialization's exception is caught first by the units' start-up.
bool IsUnitRunner(uintptr_t regionStart) {
    using Runner = void(const rtl::Unit*, size_t, const std::function<void()>&);
    // The cast selects the overload of RunWithUnits with this exact signature.
    return Is(regionStart, static_cast<Runner*>(&rtl::RunWithUnits)) || Is(regionStart, &rtl::InitializeUnits);
}

// The test the C++ runtime makes for a catch clause.
bool Catches(const std::type_info& catchType, const std::type_info& thrownType, const void* object) {
    // For a thrown pointer the test is made on the pointer value, not on its slot. The local copy
    // may be adjusted by __do_catch and is then discarded.
    void* thrown = const_cast<void*>(object);
    if (thrownType.__is_pointer_p()) thrown = *static_cast<void**>(thrown);
    return catchType.__do_catch(&thrownType, &thrown, 1);
}

// Clauses are tried in order. Cleanups never stop the search, and a frame whose clauses all pass
// on lets the walk go outward.
Verdict Judge(const CallSiteHandlers& handlers, const std::type_info& type, const void* object, HandlerKind& kind) {
    if (handlers.unlisted) return Verdict::Terminates;
    for (const CallSiteHandlers::Clause& clause : handlers.clauses) {
        switch (clause.kind) {
            case CallSiteHandlers::Clause::Kind::Cleanup:
                break;
            case CallSiteHandlers::Clause::Kind::CatchAll:
                kind = HandlerKind::CatchAll;
                return Verdict::Caught;
            case CallSiteHandlers::Clause::Kind::Catch:
                if (Catches(*clause.type, type, object)) {
                    kind = HandlerKind::ClassFiltered;
                    return Verdict::Caught;
                }
                break;
            case CallSiteHandlers::Clause::Kind::ThrowList: {
                bool allowed = false;
                // An empty list, as with throw(), lets nothing through, so the call terminates.
                for (const std::type_info* let : clause.allowed) allowed = allowed || Catches(*let, type, object);
                if (!allowed) return Verdict::Terminates;
                break;
            }
        }
    }
    return Verdict::Continue;
}

void Decide(Walk& walk, HandlerKind kind, uintptr_t regionStart) {
    HandlerSearchResult& result = walk.result;
    if (IsThreadProcedure(regionStart)) {
        result.willBeHandled = false;
        result.catchKind = CatchKind::ThreadProcedure;
        return;
    }
    // SafeCallInvoke's catch counts as SafeCall whatever its clause kind.
    if (Is(regionStart, &rtl::SafeCallInvoke)) kind = HandlerKind::SafeCall;
    result.willBeHandled = true;
    // The unit runner's catch only finalizes the units and raises again: the
    // exception leaves the program (and the runtime is gone before it does).
    if (IsUnitRunner(regionStart)) {
        result.willBeHandled = false;
    } else if (kind == HandlerKind::SafeCall && walk.rules.handleSafeCallErrors) {
        result.willBeHandled = false;
        result.catchKind = CatchKind::SafeCall;
    }
}

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* argument) {
    Walk& walk = *static_cast<Walk*>(argument);
    int beforeInstruction = 0;
    const uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    const uintptr_t cfa = _Unwind_GetCFA(context);
    if (!walk.started) {
        // Frames inside the raising machinery are passed over without judging.
        if (ip != walk.site.frameIp) return _URC_NO_REASON;
        walk.started = true;
    } else if (walk.recording) {
        // The unwinder hands each frame with the call frame address of the
        // frame it called, right above the return address into this one.
        if (walk.result.path.size() < kMaxRecordedFrames)
            walk.result.path.push_back({cfa - sizeof(void*), ip});
        else
            walk.recording = false;
    }

    const auto* lsda = static_cast<const uint8_t*>(_Unwind_GetLanguageSpecificData(context));
    // A frame without an exception table has no handlers; the walk goes on.
    if (!lsda) return _URC_NO_REASON;
    const uintptr_t regionStart = _Unwind_GetRegionStart(context);
    CallSiteHandlers handlers;
    // When the ip is a return address, one byte back keeps it inside the call's range, even when
    // the call ends its range. An unreadable table counts as no handler.
    if (!ReadCallSiteHandlers(lsda, regionStart, beforeInstruction ? ip : ip - 1, handlers)) return _URC_NO_REASON;
    HandlerKind kind = HandlerKind::Other;
    switch (Judge(handlers, walk.type, walk.object, kind)) {
        case Verdict::Continue:
            return _URC_NO_REASON;
        case Verdict::Caught:
            Decide(walk, kind, regionStart);
            // Returning end-of-stack stops the backtrace at the deciding frame.
            return _URC_END_OF_STACK;
        case Verdict::Terminates:
            walk.result.willBeHandled = false;
            return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

}  // namespace

HandlerSearchResult SearchHandler(const void* object, const std::type_info& type, const RaiseSite& site,
                                  const HandlerSearchRules& rules) {
    Walk walk{object, type, site, rules, {}};
    // Until a catching frame is met, nothing will catch.
    walk.result.willBeHandled = false;
    _Unwind_Backtrace(VisitFrame, &walk);
    // The raising frame was never met, so a default result is returned.
    if (!walk.started) return {};
    walk.result.pathComplete = walk.recording;
    // A path cut short at 64 frames is dropped rather than returned partial.
    if (!walk.recording) walk.result.path.clear();
    return walk.result;
}

}  // namespace faultra
