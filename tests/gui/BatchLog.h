#pragma once
#include <windows.h>

#include <string>

// The end of the batch run that Mendora starts at its first activation, as
// its log in Memo1 shows it.
namespace testsupport {

extern const std::string kBatchLogTail;

// Waits until the log ends with its closing lines; true when it did.
bool WaitForBatchEnd(HWND mainWindow, DWORD timeoutMs = 60000);

}  // namespace testsupport
