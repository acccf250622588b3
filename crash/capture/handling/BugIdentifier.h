#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

class TFaultraStackList;

// One entry of a call stack as the bug identifier reads it.
struct IdentifierFrame {
    std::string unitFile;
    std::string ownerClass;
    std::string routine;
    uint32_t linesIntoRoutine;
};

// The faulting thread's entries with a unit, routine and line: those of the
// list's first entry's thread, up to the copy of its creator's stack, whose
// kind is a full line.
std::vector<IdentifierFrame> IdentifierFrames(const TFaultraStackList& stack);

// The identifier that tells one bug from another in logs and trackers: the
// CRC-16/XMODEM of the application text, the text of the module that raised,
// the exception type, and unit, class, routine and lines into the routine of
// each of the faulting thread's frames, as 4 uppercase hexadecimal digits.
std::string BugIdentifier(const std::string& applicationText, const std::string& exceptionModuleText,
                          const std::string& typeName, const std::vector<IdentifierFrame>& frames);

}  // namespace faultra
