#include "crash/capture/points/RaiseRecord.h"

namespace faultra {

bool IsThreadNamingRecord(const EXCEPTION_RECORD& record) {
    return record.ExceptionCode == kThreadNamingCode && record.NumberParameters == 4;
}

void RecordRaiseStatement(TThreadCaptureState& state, const uint32_t (&parameters)[kLibraryRaiseParameters]) {
    const uint32_t returnAddress = parameters[0];
    state.WalkStart = state.RaiseStackPointer;

    // Only the integer and control registers count (the flags say so): the
    // rest of the context is left as it is, which spares clearing it on
    // every raise.
    CONTEXT& context = state.SavedContext;
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    context.SegCs = context.SegSs = context.EFlags = 0;
    context.Eax = parameters[1];
    context.Ebx = parameters[2];
    context.Esi = parameters[3];
    context.Edi = parameters[4];
    context.Ebp = parameters[5];
    context.Ecx = state.RaiseCounterRegister;
    context.Edx = returnAddress;
    context.Eip = returnAddress - 5;  // the call that raised
    context.Esp = static_cast<DWORD>(state.RaiseStackPointer);

    EXCEPTION_RECORD& record = state.SavedOsInfo;
    record = EXCEPTION_RECORD{};
    record.ExceptionCode = kLibraryRaiseCode;
    record.ExceptionFlags = kLibraryRaiseFlags;
    record.ExceptionAddress = reinterpret_cast<void*>(returnAddress);
    record.NumberParameters = kLibraryRaiseParameters;
    for (DWORD i = 0; i < kLibraryRaiseParameters; ++i) record.ExceptionInformation[i] = parameters[i];
}

}  // namespace faultra
