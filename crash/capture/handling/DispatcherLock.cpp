/*
 * Returns the process's one recursive mutex, a function-local static created on first call.
 */
#include "crash/capture/handling/DispatcherLock.h"

namespace faultra {

std::recursive_mutex& DispatcherLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace faultra
