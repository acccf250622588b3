/*
 * Returns the one process-wide handler state, a function-local static created on first call.
 */
#include "crash/capture/handling/HandlerState.h"

#include "crash/capture/threads/ThreadsList.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

HandlerState& Handling() {
    static HandlerState state;
    return state;
}

}  // namespace faultra
