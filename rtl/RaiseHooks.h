#pragma once
#include <cstdint>
#include <typeinfo>

namespace rtl {

// How the C++ runtime of this platform destroys a thrown object.
using ThrownDestructor = void(__thiscall*)(void* object);

// The registers of the code that threw, as the throw found them.
struct RaiseRegisters {
    uint32_t ebx, esi, edi, ebp, ecx;
    uintptr_t stackPointer;  // the thrower's stack pointer at the throwing call
    void* returnAddress;     // just after the throwing call
};

// Every throw, rethrow and end of a catch block of the program (the C++
// runtime's own included: the link wraps __cxa_throw, __cxa_rethrow and
// __cxa_end_catch) goes through these procedure variables. Whoever replaces
// one keeps the previous value and calls it when done.
using RaiseProcedure = void (*)(const RaiseRegisters& registers, void* object, std::type_info* type,
                                ThrownDestructor destructor);
using ReRaiseProcedure = void (*)(void* returnAddress, uintptr_t stackPointer);
using EndCatchProcedure = void (*)();
extern RaiseProcedure RaiseProc;
extern ReRaiseProcedure ReRaiseProc;
extern EndCatchProcedure EndCatchProc;

// Fills the header the C++ runtime keeps in front of a thrown object (its
// type among others), which the runtime itself does only once it throws, so
// that the object can be looked at before.
void PrepareThrownObject(void* object, std::type_info* type, ThrownDestructor destructor);

// The C++ runtime's routines behind the variables.
[[noreturn]] void RaiseObject(void* object, std::type_info* type, ThrownDestructor destructor);
[[noreturn]] void ReRaiseCurrent();
void EndCatch();

}  // namespace rtl
