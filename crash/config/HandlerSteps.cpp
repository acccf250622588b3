/*
 * Holds the one process-wide set of step bodies, created on first use.
 */
#include "crash/config/HandlerSteps.h"

namespace faultra {

HandlerSteps& Steps() {
    static HandlerSteps steps;
    return steps;
}

}  // namespace faultra
