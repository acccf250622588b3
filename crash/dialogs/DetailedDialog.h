#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Runs the detailed dialog for the exception; false when it never reached
// the screen. `forceDetailed`: the user asked for the details in the
// compact dialog, so it opens showing them, without its Details button.
bool RunDetailedDialog(ExceptionBeingHandled& exception, bool forceDetailed);

}  // namespace faultra
