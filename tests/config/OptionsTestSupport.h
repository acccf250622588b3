#pragma once
#include "crash/config/ModuleOptions.h"

namespace testsupport {

// Gives every stored option (and the steps text) a value other than its
// default, through the setters.
void ChangeEveryOption(faultra::TFaultraModuleOptions& options);

}  // namespace testsupport
