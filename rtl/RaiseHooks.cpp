#include "rtl/RaiseHooks.h"

extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, rtl::ThrownDestructor destructor);
void* __cxa_init_primary_exception(void* object, std::type_info* type, rtl::ThrownDestructor destructor);
[[noreturn]] void __real___cxa_rethrow();
void __real___cxa_end_catch();
}

namespace rtl {
namespace {

void PlainRaise(const RaiseRegisters&, void* object, std::type_info* type, ThrownDestructor destructor) {
    RaiseObject(object, type, destructor);
}

void PlainReRaise(void*, uintptr_t) { ReRaiseCurrent(); }

// What the throw wrapper pushes, lowest address first: the thrower's
// registers, then the return address its call pushed.
struct PushedRegisters {
    uint32_t ebx, esi, edi, ebp, ecx;
    void* returnAddress;
};

}  // namespace

RaiseProcedure RaiseProc = PlainRaise;
ReRaiseProcedure ReRaiseProc = PlainReRaise;
EndCatchProcedure EndCatchProc = EndCatch;

void PrepareThrownObject(void* object, std::type_info* type, ThrownDestructor destructor) {
    __cxa_init_primary_exception(object, type, destructor);
}

void RaiseObject(void* object, std::type_info* type, ThrownDestructor destructor) {
    __real___cxa_throw(object, type, destructor);
}

void ReRaiseCurrent() { __real___cxa_rethrow(); }

void EndCatch() { __real___cxa_end_catch(); }

}  // namespace rtl

extern "C" {

[[noreturn]] void RaiseFromWrapper(const rtl::PushedRegisters* pushed, void* object, std::type_info* type,
                                   rtl::ThrownDestructor destructor) {
    const rtl::RaiseRegisters registers{pushed->ebx,          pushed->esi, pushed->edi,
                                        pushed->ebp,          pushed->ecx, reinterpret_cast<uintptr_t>(pushed + 1),
                                        pushed->returnAddress};
    // Whoever looks at the object from the raise procedure finds its header.
    rtl::PrepareThrownObject(object, type, destructor);
    rtl::RaiseProc(registers, object, type, destructor);
    // A replacement must not return; should one do so, the throw goes on.
    rtl::RaiseObject(object, type, destructor);
}

void __wrap___cxa_rethrow() {
    rtl::ReRaiseProc(__builtin_return_address(0), reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa()));
    rtl::ReRaiseCurrent();
}

void __wrap___cxa_end_catch() { rtl::EndCatchProc(); }
}

// The throw wrapper keeps the thrower's callee-saved registers as they were
// at the throw (compiled code could have reused them before looking). It
// only pushes, so the unwinder passes it with the call frame information
// given here.
asm(R"(
    .text
    .p2align 4
    .globl ___wrap___cxa_throw
    .def ___wrap___cxa_throw; .scl 2; .type 32; .endef
___wrap___cxa_throw:
    .cfi_startproc
    pushl %ecx
    .cfi_adjust_cfa_offset 4
    pushl %ebp
    .cfi_adjust_cfa_offset 4
    pushl %edi
    .cfi_adjust_cfa_offset 4
    pushl %esi
    .cfi_adjust_cfa_offset 4
    pushl %ebx
    .cfi_adjust_cfa_offset 4
    movl %esp, %eax
    pushl 32(%eax)
    .cfi_adjust_cfa_offset 4
    pushl 28(%eax)
    .cfi_adjust_cfa_offset 4
    pushl 24(%eax)
    .cfi_adjust_cfa_offset 4
    pushl %eax
    .cfi_adjust_cfa_offset 4
    call _RaiseFromWrapper
    .cfi_endproc
)");
