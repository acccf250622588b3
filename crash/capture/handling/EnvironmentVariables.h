#pragma once
#include <string>

#include "crash/capture/handling/ModuleTexts.h"

namespace faultra {

// Values for the programs that a delivery may start, set in the process for
// each report: "_MainModuleName/Desc/Ver", "_ExceptModuleName/Desc/Ver",
// "_ExceptMsg", "_BugReport" and "_LineBreak".
void PublishEnvironment(const ModuleTexts& mainModule, const ModuleTexts& exceptionModule, const std::string& message,
                        const std::string& report);

}  // namespace faultra
