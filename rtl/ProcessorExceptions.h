#pragma once
#include <windows.h>

#include <cstdint>
#include <typeinfo>

#include "rtl/RaiseHooks.h"
#include "rtl/UnitTable.h"

namespace rtl {

// A thrown object ready for the C++ runtime: allocated as an exception
// object, constructed, with its type and its destructor.
struct MappedException {
    void* object;
    std::type_info* type;
    ThrownDestructor destructor;
};

// Turns a processor or system exception into the library's exception
// object (an EExternal of the matching class). Reached through a procedure
// variable that a crash reporter may replace, calling the previous value.
using ExceptObjProcedure = MappedException (*)(const EXCEPTION_RECORD* record, const CONTEXT* context);
extern ExceptObjProcedure ExceptObjProc;
MappedException MapOsException(const EXCEPTION_RECORD* record, const CONTEXT* context);

// The address the throw of a mapped fault appears to return to: just after
// the faulting instruction, or for a call through a bad pointer (which
// faults at the target itself) the caller's return address.
uintptr_t FaultReturnAddress(const EXCEPTION_RECORD& record, const CONTEXT& context);

// True for the system exception codes that the mapping turns into a throw:
// the processor's faults and the stack overflow.
bool IsMappedExceptionCode(DWORD code);

// While installed, a processor fault inside code that has unwind tables
// (this program's own code) becomes a C++ throw of the mapped object at the
// faulting instruction, caught by ordinary catch blocks. Faults elsewhere
// (inside system libraries) are left to the system.
void InstallProcessorExceptionMapping();
void RemoveProcessorExceptionMapping();

// The unit that maps processor exceptions from the first unit on; it comes
// first in a program's unit table.
extern const Unit kProcessorExceptionsUnit;

}  // namespace rtl
