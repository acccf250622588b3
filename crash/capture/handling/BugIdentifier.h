#pragma once
#include <string>
#include <vector>

#include "crash/capture/handling/HandlerSteps.h"

namespace faultra {

// The identifier that tells one bug from another in logs and trackers: the
// CRC-16/XMODEM of the application text, the text of the module that raised,
// the exception type, and unit, class, routine and lines into the routine of
// each of the faulting thread's frames, as 4 uppercase hexadecimal digits.
std::string BugIdentifier(const std::string& applicationText, const std::string& exceptionModuleText,
                          const std::string& typeName, const std::vector<IdentifierFrame>& frames);

}  // namespace faultra
