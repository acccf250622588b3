#include "crash/capture/handling/BugIdentifier.h"

#include <cstdio>

#include "crash/config/Crc16Xmodem.h"
#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

std::vector<IdentifierFrame> IdentifierFrames(const TFaultraStackList& stack) {
    std::vector<IdentifierFrame> frames;
    if (stack.count() == 0) return frames;
    // The faulting thread's own stack opens the list; the copy of its
    // creator's stack that follows carries the same thread id but is not
    // part of this error: the same fault in threads started from two places
    // is one error.
    const uint32_t faultingThread = stack[0].ThreadId;
    const uint8_t ownStack = stack[0].LiveStack;
    for (size_t i = 0; i < stack.count(); ++i) {
        const TFaultraStackEntry& entry = stack[i];
        if (entry.ThreadId != faultingThread || entry.LiveStack != ownStack) break;
        if (entry.Kind != kKindLine) continue;
        frames.push_back({entry.UnitFile.str(), entry.OwnerClass.str(), entry.Routine.str(),
                          static_cast<uint32_t>(entry.LinesIntoRoutine)});
    }
    return frames;
}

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
