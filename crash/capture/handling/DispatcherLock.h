#pragma once
#include <mutex>

namespace faultra {

// Serialises all handling in the process: ExceptionManager and the
// dispatcher hold it, re-entrant for the same thread; shut-down takes it
// once to wait for a report in progress.
std::recursive_mutex& DispatcherLock();

}  // namespace faultra
