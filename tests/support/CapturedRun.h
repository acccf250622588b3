#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

// A program run to its end with its standard output and error read apart.
struct CapturedRun {
    DWORD exitCode = 0;
    std::string output;
    std::string error;
    bool finished = false;  // false when it had to be killed
};

// Runs `commandLine` (the program's path quoted when it holds blanks) in
// `folder` (the test's own when empty), killing it after `timeoutMs`.
// Programs it starts share its output until they end too, or until the
// output has stayed silent for a while after the program ended.
CapturedRun RunCaptured(const std::string& commandLine, const std::string& folder = {}, DWORD timeoutMs = 60000);

}  // namespace testsupport
