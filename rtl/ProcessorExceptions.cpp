/*
 * Turns processor faults inside code that has unwind information into C++ throws of the library's
 * exception classes. A vectored handler at the front of the chain checks the exception code and
 * the faulting site's unwind tables. It then stores the record and context in a fixed slot claimed
 * for the thread, fakes a call from the faulting instruction and resumes the thread at
 * ThrowPendingFault. That routine takes its copy back, frees the slot, builds the object through
 * ExceptObjProc and throws it with the runtime's own throw. The unit entry installs the handler at
 * initialization and removes it at finalization.
 */
#include "rtl/ProcessorExceptions.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "base/MemoryAccess.h"
#include "base/ModuleAddress.h"
#include "rtl/Exceptions.h"

// libgcc's look-up of the unwind information that covers an address.
extern "C" const void* _Unwind_Find_FDE(void* pc, void* bases);

namespace rtl {
namespace {

// Handle of the installed vectored handler; null while none is installed, so a second install or
// remove does nothing.
PVOID handlerHandle = nullptr;

// Faults waiting for the throwing routine that the vectored handler sends
// their thread to. The handler may run with little stack left (a stack
// overflow) and must not allocate, so the slots are fixed.
struct PendingFault {
    std::atomic<DWORD> threadId{0};
    EXCEPTION_RECORD record;
    CONTEXT context;
};
// A slot is held from the handler's claim until ThrowPendingFault copies it out; while all 64 are
// held, further faults are left to the system.
PendingFault pendingFaults[64];

// The compare-exchange from 0 lets only one thread take a free slot even when several fault at
// once; null when every slot is taken.
PendingFault* ClaimSlot() {
    const DWORD self = GetCurrentThreadId();
    for (PendingFault& slot : pendingFaults) {
        DWORD free = 0;
        if (slot.threadId.compare_exchange_strong(free, self)) return &slot;
    }
    return nullptr;
}

// Scans for the slot whose id is this thread's, the one the handler claimed before redirecting it
// here.
PendingFault* SlotOfThisThread() {
    const DWORD self = GetCurrentThreadId();
    for (PendingFault& slot : pendingFaults)
        if (slot.threadId.load() == self) return &slot;
    return nullptr;
}

// With no module containing the address the path stays empty, find_last_of gives npos, and npos +
// 1 wraps to 0, so the result is empty; for "dir\app.exe" it is "app.exe".
std::string ModuleNameAt(const void* address) {
    char path[MAX_PATH] = "";
    if (HMODULE module = base::ModuleContaining(address)) GetModuleFileNameA(module, path, sizeof path);
    const std::string name = path;
    return name.substr(name.find_last_of("\\/") + 1);
}

// Eight uppercase digits, zero padded: 0x1F4 gives "000001F4".
std::string Hex8(uintptr_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// When the system supplied both parameters, the first tells the kind of access (1 write, 8
// execute, anything else read) and the second the address that was accessed.
std::string AccessViolationText(const EXCEPTION_RECORD& record) {
    const void* at = record.ExceptionAddress;
    std::string text = "Access violation at address " + Hex8(reinterpret_cast<uintptr_t>(at));
    const std::string module = ModuleNameAt(at);
    if (!module.empty()) text += " in module '" + module + "'";
    if (record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        text += kind == 1 ? ". Write of address " : kind == 8 ? ". Execution of address " : ". Read of address ";
        text += Hex8(record.ExceptionInformation[1]);
    }
    return text;
}

// The destructor in the calling convention the runtime expects for thrown objects, so its address
// fits a ThrownDestructor.
template <class T>
void __thiscall Destroy(void* object) {
    static_cast<T*>(object)->~T();
}

// Builds T where the runtime keeps thrown objects and fills the runtime's header at once, so a
// replaced ExceptObjProc or a crash reporter can read the type by address before the throw
// happens.
template <class T>
MappedException Mapped(const EXCEPTION_RECORD& record, std::string message) {
    void* storage = abi::__cxa_allocate_exception(sizeof(T));
    T* object = new (storage) T(std::move(message));
    object->setOsException(record.ExceptionCode, record.ExceptionAddress);
    const MappedException mapped{object, const_cast<std::type_info*>(&typeid(T)), &Destroy<T>};
    PrepareThrownObject(mapped.object, mapped.type, mapped.destructor);
    return mapped;
}

// Where the vectored handler sends a faulting thread: as if the faulting
// instruction had called it, so that the unwinder finds the faulting frame.
[[noreturn]] void ThrowPendingFault() {
    // Record and context are copied out before the id is cleared, because another faulting thread
    // may claim the slot as soon as it reads 0.
    PendingFault* slot = SlotOfThisThread();
    EXCEPTION_RECORD record = slot->record;
    CONTEXT context = slot->context;
    slot->threadId.store(0);
    // Goes through the procedure variable, so a replacement sees every mapped fault on the
    // faulting thread itself.
    const MappedException mapped = ExceptObjProc(&record, &context);
    RaiseObject(mapped.object, mapped.type, mapped.destructor);
}

// After a stack overflow only the rest of the last guarded page is left,
// too little to throw; the page below it, the last of the stack, is given
// to the throw. The thread keeps running without a guard at its stack's end.
void GrantLastStackPage() {
    // The page just below the current stack limit; it is made writable only when it is committed
    // and inaccessible, otherwise nothing changes.
    auto* last = reinterpret_cast<char*>(base::CurrentStackBounds().limit) - 4096;
    MEMORY_BASIC_INFORMATION region{};
    DWORD previous = 0;
    if (VirtualQuery(last, &region, sizeof region) && region.State == MEM_COMMIT && region.Protect == PAGE_NOACCESS)
        VirtualProtect(last, 4096, PAGE_READWRITE, &previous);
}

// A call through a bad pointer faults at the target itself: its caller's
// return address is already on the stack.
bool AtBadTarget(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    // An access violation whose accessed address is the instruction pointer means execution jumped
    // to unreadable memory, as a call through a bad pointer does.
    return record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
           record.ExceptionInformation[1] == context.Eip;
}

bool HasUnwindInformation(uintptr_t address) {
    void* bases[3] = {};
    // Address 0 is rejected outright; otherwise libgcc looks for a frame description covering the
    // address.
    return address != 0 && _Unwind_Find_FDE(reinterpret_cast<void*>(address), bases) != nullptr;
}

LONG CALLBACK MapProcessorException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    CONTEXT& context = *pointers->ContextRecord;
    if (!IsMappedExceptionCode(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    const bool atBadTarget = AtBadTarget(record, context);
    // The address one below the apparent return address lies inside the instruction that faulted
    // or made the bad call; a fault at 0x401000 is checked at 0x401001 - 1 = 0x401000.
    if (!HasUnwindInformation(FaultReturnAddress(record, context) - 1)) return EXCEPTION_CONTINUE_SEARCH;
    PendingFault* slot = ClaimSlot();
    if (!slot) return EXCEPTION_CONTINUE_SEARCH;
    slot->record = record;
    slot->context = context;
    // Done before resuming, because ThrowPendingFault and the throw run on the same overflowed
    // stack.
    if (record.ExceptionCode == EXCEPTION_STACK_OVERFLOW) GrantLastStackPage();
    // For a bad call target the caller's return address is already on top of the stack; otherwise
    // Eip + 1 is pushed, so the frame looks like a call made from the faulting instruction.
    if (!atBadTarget) {
        // The unwinder looks up the address before a return address.
        context.Esp -= 4;
        *reinterpret_cast<DWORD*>(context.Esp) = context.Eip + 1;
    }
    // The thread resumes at ThrowPendingFault with its own registers and the adjusted stack, so
    // unwinding starts at the faulting frame.
    context.Eip = reinterpret_cast<DWORD>(&ThrowPendingFault);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallUnit() { InstallProcessorExceptionMapping(); }
void RemoveUnit() { RemoveProcessorExceptionMapping(); }

}  // namespace

// Starts as MapOsException; a replacement is called from ThrowPendingFault on the faulting thread.
ExceptObjProcedure ExceptObjProc = MapOsException;

uintptr_t FaultReturnAddress(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    // For a bad target the top of the stack holds the caller's return address; otherwise one past
    // the faulting instruction pointer.
    return AtBadTarget(record, context) ? *reinterpret_cast<const uintptr_t*>(context.Esp) : context.Eip + 1;
}

// EXCEPTION_ILLEGAL_INSTRUCTION and EXCEPTION_IN_PAGE_ERROR are mapped here but have no case in
// MapOsException, so they become EExternalException.
bool IsMappedExceptionCode(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_UNDERFLOW:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_IN_PAGE_ERROR:
            return true;
        default:
            return false;
    }
}

// The context is unused; the class follows the code alone, with four floating-point codes sharing
// EInvalidOp and any other code named in hex.
MappedException MapOsException(const EXCEPTION_RECORD* record, const CONTEXT*) {
    const EXCEPTION_RECORD& r = *record;
    switch (r.ExceptionCode) {
        case EXCEPTION_ACCESS_VIOLATION:
            return Mapped<EAccessViolation>(r, AccessViolationText(r));
        case EXCEPTION_STACK_OVERFLOW:
            return Mapped<EStackOverflow>(r, "Stack overflow");
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return Mapped<EDivByZero>(r, "Division by zero");
        case EXCEPTION_INT_OVERFLOW:
            return Mapped<EIntOverflow>(r, "Integer overflow");
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            return Mapped<ERangeError>(r, "Range check error");
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
            return Mapped<EZeroDivide>(r, "Floating point division by zero");
        case EXCEPTION_FLT_OVERFLOW:
            return Mapped<EOverflow>(r, "Floating point overflow");
        case EXCEPTION_FLT_UNDERFLOW:
            return Mapped<EUnderflow>(r, "Floating point underflow");
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_STACK_CHECK:
            return Mapped<EInvalidOp>(r, "Invalid floating point operation");
        case EXCEPTION_PRIV_INSTRUCTION:
            return Mapped<EPrivilege>(r, "Privileged instruction");
        default:
            return Mapped<EExternalException>(r, "External exception " + Hex8(r.ExceptionCode));
    }
}

void InstallProcessorExceptionMapping() {
    // First argument 1 puts the handler at the front of the vectored chain.
    if (!handlerHandle) handlerHandle = AddVectoredExceptionHandler(1, MapProcessorException);
}

void RemoveProcessorExceptionMapping() {
    if (handlerHandle) RemoveVectoredExceptionHandler(handlerHandle);
    handlerHandle = nullptr;
}

const Unit kProcessorExceptionsUnit = {"ProcessorExceptions", InstallUnit, RemoveUnit};

}  // namespace rtl
