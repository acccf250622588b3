/*
 * Returns the single process-wide history, created on first call.
 */
#include "crash/capture/handling/HandlingHistory.h"

namespace faultra {

HandlingHistory& History() {
    static HandlingHistory history;
    return history;
}

}  // namespace faultra
