#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// After the detailed dialog: asks for the steps that led to the error, into
// `choices.reproduceSteps` and the options' steps, when the options ask for
// them, the report is kept or sent and is no duplicate.
void AskForSteps(ExceptionBeingHandled& exception);

}  // namespace faultra
