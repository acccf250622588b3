#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The compact dialog: the message, an invitation to tell what happened, the
// steps to reproduce, an e-mail address, send or not, and the choice to end
// or restart the program. Writes the user's answers into `choices` (and the
// address into the options' sender). False when it never reached the screen.
bool RunCompactDialog(ExceptionBeingHandled& exception);

}  // namespace faultra
