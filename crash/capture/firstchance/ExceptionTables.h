#pragma once
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace faultra {

// What a frame's language-specific data (the C++ exception table of its
// routine) say about one call site: what is entered when an exception
// passes the call.
struct CallSiteHandlers {
    // The table does not list the call: the C++ runtime terminates there
    // (a routine that may not throw).
    bool unlisted = false;
    // The handler clauses in the order they are tried.
    struct Clause {
        enum class Kind { Cleanup, Catch, CatchAll, ThrowList } kind;
        const std::type_info* type = nullptr;        // Catch
        std::vector<const std::type_info*> allowed;  // ThrowList: the types a throw() list lets through
    };
    std::vector<Clause> clauses;
};

// Reads the exception table `lsda` of the routine starting at
// `regionStart` for the call site that contains `ip` (an address inside the
// call instruction). False when the table cannot be read.
bool ReadCallSiteHandlers(const uint8_t* lsda, uintptr_t regionStart, uintptr_t ip, CallSiteHandlers& handlers);

}  // namespace faultra
