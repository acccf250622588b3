#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/GuiDriver.h"

// The crash lab run for its report dialogs, each run in a folder of its own.
namespace labdialogs {

constexpr DWORD kDialogWait = 3000;

// A folder of the test's own for the lab to run in: its options file (the
// text given, and a log of its own), its log and the dialogs' settings file
// start afresh there.
std::string WorkFolder(const std::string& name, const std::string& options);

// The lab raising `kind` in a plain thread with the folder's options;
// `more` are further arguments.
std::unique_ptr<testsupport::Program> Lab(const std::string& folder, const std::string& kind,
                                          const std::string& more = {});

// A visible top-level window with that caption of a process `accepted`.
HWND WaitForCaption(const std::function<bool(DWORD pid)>& accepted, const std::string& caption,
                    DWORD timeoutMs = kDialogWait);
// The same of the lab's process.
HWND WaitForCaption(const testsupport::Program& lab, const std::string& caption, DWORD timeoutMs = kDialogWait);

inline HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

std::string FileText(const std::string& path);
size_t Occurrences(const std::string& text, const std::string& part);

}  // namespace labdialogs
