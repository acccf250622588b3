// The mapping of processor and system exceptions: the library makes the
// exception object, the runtime keeps the system's record and the register
// context for the report and looks at the raise while the stack is whole.
#include "base/ExportedProcedure.h"
#include "base/MemoryAccess.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/FirstChance.h"
#include "crash/capture/points/RaiseRecord.h"
#include "rtl/ProcessorExceptions.h"

namespace faultra {
namespace {

using ExceptObjectEntry = void*(__stdcall*)(EXCEPTION_RECORD* record, CONTEXT* context, uint8_t notify);

rtl::ExceptObjProcedure replacedMapping = nullptr;

rtl::MappedException MapAndRecord(const EXCEPTION_RECORD* record, const CONTEXT* context, bool notify) {
    const rtl::MappedException mapped = (replacedMapping ? replacedMapping : rtl::MapOsException)(record, context);
    if (!record || IsThreadNamingRecord(*record)) return mapped;
    try {
        TThreadCaptureState& state = CurrentCaptureState();
        state.SavedOsInfo = *record;
        const bool readable = context && base::IsReadable(context, sizeof *context);
        if (readable) {
            state.WalkStart = context->Esp;
            state.RaiseStackPointer = context->Esp;
            state.SavedContext = *context;
            state.SavedContext.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
        } else {
            state.WalkStart = 0;
            state.SavedContext = CONTEXT{};
        }
        if (notify) {
            const RaiseSite site{rtl::FaultReturnAddress(*record, *context), context->Esp};
            FirstChanceProcessing(mapped.object, mapped.type, record->ExceptionAddress, false,
                                  readable ? &site : nullptr);
        }
        const RuntimeState& runtime = Runtime();
        if (runtime.forwarding) {
            if (auto entry =
                    base::ExportedProcedure<ExceptObjectEntry>(runtime.mainModule, "FaultraLog_CallExceptObject"))
                entry(const_cast<EXCEPTION_RECORD*>(record), const_cast<CONTEXT*>(context), 0);
        }
    } catch (...) {
    }
    return mapped;
}

rtl::MappedException MappingReplacement(const EXCEPTION_RECORD* record, const CONTEXT* context) {
    return MapAndRecord(record, context, true);
}

}  // namespace

void InstallExceptionMapping() {
    if (replacedMapping) return;
    replacedMapping = rtl::ExceptObjProc;
    rtl::ExceptObjProc = MappingReplacement;
}

void RemoveExceptionMapping() {
    if (!replacedMapping) return;
    rtl::ExceptObjProc = replacedMapping;
    replacedMapping = nullptr;
}

}  // namespace faultra

// The library's exception object for a system exception, recorded for the
// calling thread as its mapping records it.
extern "C" __declspec(dllexport) void* __stdcall FaultraLog_CallExceptObject(EXCEPTION_RECORD* record, CONTEXT* context,
                                                                             uint8_t notify) {
    if (!record) return nullptr;
    return faultra::MapAndRecord(record, context, notify != 0).object;
}
