// The raise and re-raise of the library: every throw of the program is
// recorded with the thrower's registers and goes through first-chance
// processing while its stack is whole.
#include <cstdint>

#include "base/ExportedProcedure.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/ReportedException.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/points/CapturePoints.h"
#include "crash/capture/points/FirstChance.h"
#include "crash/capture/points/RaiseRecord.h"
#include "rtl/RaiseHooks.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

using GeneralRaiseEntry = void(__stdcall*)(DWORD code, DWORD flags, DWORD count, uintptr_t stackPosition,
                                           const ULONG_PTR* parameters);

// A non-null replacedRaise marks the notifications as installed. Each notification ends by calling
// the replaced procedure, so the throw always goes on.
rtl::RaiseProcedure replacedRaise = nullptr;
rtl::ReRaiseProcedure replacedReRaise = nullptr;

// When this module forwards, the main module's export receives the system record and raise stack
// pointer just saved for this thread. Nothing happens if that export is not found.
void ForwardRaise(const TThreadCaptureState& state) {
    const RuntimeState& runtime = Runtime();
    if (!runtime.forwarding) return;
    if (auto entry = base::ExportedProcedure<GeneralRaiseEntry>(runtime.mainModule, "FaultraLog_CallGeneralRaise"))
        entry(state.SavedOsInfo.ExceptionCode, state.SavedOsInfo.ExceptionFlags, state.SavedOsInfo.NumberParameters,
              state.RaiseStackPointer, state.SavedOsInfo.ExceptionInformation);
}

void RecordRaiseAndLook(TThreadCaptureState& state, void* object, const std::type_info* type, void* address,
                        const RaiseSite& site, const uint32_t (&parameters)[kLibraryRaiseParameters]) {
    // The record is filled first: ForwardRaise reads SavedOsInfo and RaiseStackPointer from the
    // state that this step has just written.
    RecordRaiseStatement(state, parameters);
    FirstChanceProcessing(object, type, address, true, &site);
    ForwardRaise(state);
}

// The stack pointer and ECX are stored even while inactive. RecordRaiseStatement reads both from
// the thread state, not from its parameters.
void RaiseNotification(const rtl::RaiseRegisters& registers, void* object, std::type_info* type,
                       rtl::ThrownDestructor destructor) {
    TThreadCaptureState& state = CurrentCaptureState();
    state.RaiseStackPointer = registers.stackPointer;
    state.RaiseCounterRegister = registers.ecx;
    if (Runtime().active) {
        const auto returnAddress = reinterpret_cast<uintptr_t>(registers.returnAddress);
        // The slots follow the order RaiseRecord.h declares: return address, object, EBX, ESI,
        // EDI, EBP, ESP. The uint32_t casts fit the 32-bit layout of that record.
        const uint32_t parameters[kLibraryRaiseParameters] = {returnAddress,         reinterpret_cast<uint32_t>(object),
                                                              registers.ebx,         registers.esi,
                                                              registers.edi,         registers.ebp,
                                                              registers.stackPointer};
        // The return address is both the raise address and the site, paired with the stack pointer
        // at the raise.
        RecordRaiseAndLook(state, object, type, registers.returnAddress, {returnAddress, registers.stackPointer},
                           parameters);
    }
    replacedRaise(registers, object, type, destructor);
}

// A re-raise is the same exception going on from the same raise address;
// one that was reported already is not looked at again.
void ReRaiseNotification(void* returnAddress, uintptr_t stackPointer) {
    TThreadCaptureState& state = CurrentCaptureState();
    state.RaiseStackPointer = stackPointer;
    void* object = rtl::CurrentThrownObject();
    if (Runtime().active && object) {
        void* address = RaiseAddressOf(object);
        if (!address) address = returnAddress;
        if (!IsReported(object, address)) {
            const auto site = reinterpret_cast<uintptr_t>(returnAddress);
            // A re-raise brings no saved registers, so the EBX to EBP slots are zero. Only the
            // site, object and stack pointer are real.
            const uint32_t parameters[kLibraryRaiseParameters] = {
                site, reinterpret_cast<uint32_t>(object), 0, 0, 0, 0, stackPointer};
            RecordRaiseAndLook(state, object, rtl::ThrownTypeOf(object), address, {site, stackPointer}, parameters);
        }
    }
    // The replaced procedure runs whether or not anything was recorded.
    replacedReRaise(returnAddress, stackPointer);
}

}  // namespace

// Installing twice has no effect, and both procedures are always swapped as a pair.
void InstallRaiseNotification() {
    if (replacedRaise) return;
    replacedRaise = rtl::RaiseProc;
    replacedReRaise = rtl::ReRaiseProc;
    rtl::RaiseProc = RaiseNotification;
    rtl::ReRaiseProc = ReRaiseNotification;
}

// Both saved procedures are restored together and cleared, so a later install saves the current
// ones again.
void RemoveRaiseNotification() {
    if (!replacedRaise) return;
    rtl::RaiseProc = replacedRaise;
    rtl::ReRaiseProc = replacedReRaise;
    replacedRaise = nullptr;
    replacedReRaise = nullptr;
}

}  // namespace faultra

// A library module's runtime hands its raises to the main program's.
extern "C" __declspec(dllexport) void __stdcall FaultraLog_CallGeneralRaise(DWORD code, DWORD flags, DWORD count,
                                                                            uintptr_t stackPosition,
                                                                            const ULONG_PTR* parameters) {
    using namespace faultra;
    // Only a record with exactly the library raise shape is taken: that code, flags 1 and seven
    // parameters. Anything else is dropped without effect.
    if (!Runtime().active || code != kLibraryRaiseCode || flags != kLibraryRaiseFlags ||
        count != kLibraryRaiseParameters || !parameters)
        return;
    TThreadCaptureState& state = CurrentCaptureState();
    state.RaiseStackPointer = stackPosition;
    // The ULONG_PTR parameters are narrowed into the fixed seven-slot uint32_t array that
    // RecordRaiseStatement takes. Here the raise is only recorded, with no first-chance
    // processing.
    uint32_t copied[kLibraryRaiseParameters];
    for (DWORD i = 0; i < kLibraryRaiseParameters; ++i) copied[i] = static_cast<uint32_t>(parameters[i]);
    RecordRaiseStatement(state, copied);
}
