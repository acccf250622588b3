#pragma once
#include <typeinfo>

#include "crash/capture/firstchance/HandlerSearch.h"
#include "crash/capture/firstchance/HandlerSearchCache.h"

namespace faultra {

// Every raise of the process passes here while the stack is still whole:
// the raise is recorded as the last one, the raising thread's stack is
// copied, and when no enclosing handler of the program will catch the
// exception it goes to the dispatcher at once. `type` is given when the
// object is known to be a thrown object (a throw, a mapped fault); `site`
// is null when the raise is known to be unhandled (the unhandled-exception
// procedure). Nothing of it reaches the program: no fault, no changed
// last-error code.
void FirstChanceProcessing(void* object, const std::type_info* type, void* address, bool libraryRaise,
                           const RaiseSite* site);

// The cache of handler searches (process-wide).
HandlerSearchCache& TheHandlerSearchCache();

}  // namespace faultra
