#pragma once
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// How the first enclosing handler catches: the kinds of the library's own
// handler routines, 0 for any other.
enum class HandlerKind : uint8_t { Other = 0, CatchAll = 1, ClassFiltered = 2, SafeCall = 3 };

// Who catches in the end (the catch kinds the dispatcher is told).
// Where a raise happened: the return address of the raising frame (the
// frame the walk starts at) and the stack position at the raise.
struct RaiseSite {
    uintptr_t frameIp;
    uintptr_t stackPointer;
};

// A stack slot that held a return address during the walk, so that a later
// raise can tell whether it comes the same way.
struct ReturnSlot {
    uintptr_t address;
    uintptr_t value;
};

struct HandlerSearchResult {
    bool willBeHandled = true;
    CatchKind catchKind = CatchKind::Ordinary;
    // The frames walked after the raising one, when all could be recorded.
    std::vector<ReturnSlot> path;
    bool pathComplete = false;
};

struct HandlerSearchRules {
    bool handleSafeCallErrors = false;
};

// Walks the raising thread's frames with the unwinder, from the raising
// frame outwards, and reads each one's exception table: cleanups are passed
// over, the first catch that takes the object (a catch-all, or a typed
// catch that matches it through its run-time type) decides. A routine that
// may not throw, or a throw() list the object is not in, ends the
// walk as not handled. A catch of the library's thread procedures means not
// handled (catch kind 2), and so does the catch of its unit runner (which
// only finalizes the units and raises again); a safe-call method's catch
// means handled, or not handled with catch kind 1 when safe-call errors are
// to be reported.
// When the raising frame is not on the stack, the answer is "handled".
HandlerSearchResult SearchHandler(const void* object, const std::type_info& type, const RaiseSite& site,
                                  const HandlerSearchRules& rules);

}  // namespace faultra
