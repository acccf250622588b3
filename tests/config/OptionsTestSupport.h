#pragma once
#include <string>

#include "crash/config/ModuleOptions.h"

namespace faultra_test {

// Gives every stored option (and the steps text) a value other than its
// default, through the setters.
void ChangeEveryOption(faultra::TFaultraModuleOptions& options);

// Sets (or, with an empty value, clears) an environment variable of this process.
void SetVariable(const std::string& name, const std::string& value);

}  // namespace faultra_test
