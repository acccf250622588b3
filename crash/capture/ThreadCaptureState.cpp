/*
 * Gives each thread its own capture state, zero-initialised on first use.
 */
#include "crash/capture/ThreadCaptureState.h"

namespace faultra {

TThreadCaptureState& CurrentCaptureState() {
    thread_local TThreadCaptureState state{};
    return state;
}

}  // namespace faultra
