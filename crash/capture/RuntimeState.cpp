/*
 * One process-wide RuntimeState, created on first call and shared by every caller.
 */
#include "crash/capture/RuntimeState.h"

namespace faultra {

RuntimeState& Runtime() {
    static RuntimeState state;
    return state;
}

}  // namespace faultra
