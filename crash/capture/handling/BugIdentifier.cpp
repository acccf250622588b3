#include "crash/capture/handling/BugIdentifier.h"

#include <cstdio>

#include "crash/delivery/Crc16Xmodem.h"

namespace faultra {

std::string BugIdentifier(const std::string& applicationText, const std::string& exceptionModuleText,
                          const std::string& typeName, const std::vector<IdentifierFrame>& frames) {
    std::string text = applicationText + exceptionModuleText + typeName;
    for (const IdentifierFrame& frame : frames)
        text += frame.unitFile + frame.ownerClass + frame.routine + std::to_string(frame.linesIntoRoutine);
    char identifier[8];
    std::snprintf(identifier, sizeof identifier, "%04X", Crc16Xmodem(text));
    return identifier;
}

}  // namespace faultra
