// Compiled twice, with CASES_NAMESPACE and the optimisation level set by the
// build (unoptimised: -O0, optimised: -O2).
#include <stdexcept>

#include "FirstChanceCases.h"
#include "rtl/Exceptions.h"

namespace CASES_NAMESPACE {
namespace {

// The pointer object is volatile, so the compiler must load it at run time and cannot fold the
// null read in Fault at either optimisation level.
int* volatile nowhere = nullptr;

// Each raising routine is noinline, so it keeps its own frame under -O2 as well as -O0.
__attribute__((noinline)) void Raise() { throw rtl::EConvertError("first chance"); }
__attribute__((noinline)) void Fault() { (void)*static_cast<volatile int*>(nowhere); }
__attribute__((noinline)) void RaiseInt() { throw 7; }

struct Cleanup {
    ~Cleanup() { ++cleanups; }  // a side effect the compiler must keep
    // All Cleanup objects share this one counter, and every destructor run increments it.
    static inline int cleanups = 0;
};

__attribute__((noinline)) void RaiseThroughCleanups() {
    Cleanup first;
    Raise();
}

// Raise's exception cannot leave a noexcept function, so the language ends the program here and
// ThroughNoexcept's catch-all never runs.
__attribute__((noinline)) void MayNotThrow() noexcept { Raise(); }

// Casts the opaque thread argument back to the caller's flag, so the caller must pass a pointer to
// a bool.
bool& Caught(void* flag) { return *static_cast<bool*>(flag); }

int CatchAll(void* flag) {
    try {
        Raise();
    } catch (...) {
        Caught(flag) = true;
    }
    return 0;
}

int TypedMatch(void* flag) {
    try {
        Raise();
    } catch (const rtl::EConvertError&) {
        Caught(flag) = true;
    }
    return 0;
}

int BaseClassMatch(void* flag) {
    try {
        Raise();
    } catch (const rtl::Exception&) {
        Caught(flag) = true;
    }
    return 0;
}

// The table marks this case as reported, so the std::runtime_error handler is expected not to take
// an rtl::EConvertError.
int TypedMismatch(void* flag) {
    try {
        Raise();
    } catch (const std::runtime_error&) {
        Caught(flag) = true;
    }
    return 0;
}

// The inner std::bad_alloc handler does not match, so the search moves on to the outer handler,
// which takes the exception.
int NestedOuterCatches(void* flag) {
    try {
        try {
            Raise();
        } catch (const std::bad_alloc&) {
        }
    } catch (const rtl::EConvertError&) {
        Caught(flag) = true;
    }
    return 0;
}

// Two Cleanup destructors run while unwinding, but no handler exists, so the table marks this case
// as reported.
int CleanupsOnly(void*) {
    Cleanup outer;
    RaiseThroughCleanups();
    return 0;
}

// The inner catch takes it, so its raise is not reported; raised again with
// nothing outside, it is reported then.
int CaughtAndRaisedAgain(void*) {
    try {
        Raise();
    } catch (...) {
        throw;
    }
    return 0;
}

// The table expects a catch of rtl::EAccessViolation to take the read fault from Fault.
int FaultCaught(void* flag) {
    try {
        Fault();
    } catch (const rtl::EAccessViolation&) {
        Caught(flag) = true;
    }
    return 0;
}

int FaultNotCaught(void* flag) {
    try {
        Fault();
    } catch (const rtl::EConvertError&) {
        Caught(flag) = true;
    }
    return 0;
}

int IntCaught(void* flag) {
    try {
        RaiseInt();
    } catch (int) {
        Caught(flag) = true;
    }
    return 0;
}

// Handler matching applies no integral conversion, so an int is not caught by a long handler.
int IntNotCaught(void* flag) {
    try {
        RaiseInt();
    } catch (long) {
        Caught(flag) = true;
    }
    return 0;
}

// A routine that may not throw ends the program's handling there, whatever
// its callers would catch.
int ThroughNoexcept(void* flag) {
    try {
        MayNotThrow();
    } catch (...) {
        Caught(flag) = true;
    }
    return 0;
}

}  // namespace

// Each entry gives a name, a routine and whether the raise is reported at once. CASES_NAMESPACE
// decides whether this is the unoptimised or the optimised list.
std::vector<FirstChanceCase> FirstChanceCases() {
    return {
        {"catch-all", CatchAll, false},
        {"typed catch that matches", TypedMatch, false},
        {"catch of a base class", BaseClassMatch, false},
        {"typed catch that does not match", TypedMismatch, true},
        {"inner catch misses, outer matches", NestedOuterCatches, false},
        {"cleanups only", CleanupsOnly, true},
        {"caught and raised again", CaughtAndRaisedAgain, true},
        {"processor fault caught", FaultCaught, false},
        {"processor fault not caught", FaultNotCaught, true},
        {"int caught", IntCaught, false},
        {"int not caught", IntNotCaught, true},
        {"through a routine that may not throw", ThroughNoexcept, true},
    };
}

}  // namespace CASES_NAMESPACE
