/*
 * Keeps the last failed step as one shared WarningState and reports each step as it is recorded.
 * Warning takes its text from the exception in flight when that exception derives from
 * std::exception, and otherwise uses a general text; it then passes the text to RecordWarning.
 * RecordWarning overwrites the state, writes a line to the debugger output and, while the sending
 * progress window is open, shows delivery failures in a message box. Both function pointers start
 * as stubs that answer no address and no window until other code sets them.
 */
#include "crash/capture/Warnings.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <exception>

namespace faultra {
namespace {

WarningState warning;

void* NoAddress() { return nullptr; }
bool NoProgressWindow() { return false; }

}  // namespace

void* (*CurrentExceptionAddress)() = NoAddress;
bool (*SendingProgressWindowOpen)() = NoProgressWindow;

const char* ErrorCodeName(TFaultraLogErrorCode code) {
    static const char* const names[] = {
        "None",           "ShowError",    "LogError",      "EmailMAPIError", "EmailShellError",
        "EmailSMTPError", "WebHTTPError", "WebHTTPSError", "WebFTPError",    "WebTrakerError"};
    const auto index = static_cast<unsigned>(code);
    // A code outside the table gets an empty name instead of a read past the array.
    return index < sizeof names / sizeof *names ? names[index] : "";
}

const WarningState& CurrentWarning() { return warning; }

void ClearWarning() { warning = {}; }

void Warning(TFaultraLogErrorCode code, const std::string& sectionText) {
    std::string text = "General '" + sectionText + "' error.";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = "[" + sectionText + "] " + e.what();
        } catch (...) {
        }
    }
    RecordWarning(code, text);
}

void RecordWarning(TFaultraLogErrorCode code, const std::string& text) {
    warning = {code, text};

    char line[1024];
    std::snprintf(line, sizeof line, "[WARNING] - Code: %s - Address: %08X - Message: \"%s\"", ErrorCodeName(code),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(CurrentExceptionAddress())), text.c_str());
    OutputDebugStringA(line);

    const auto number = static_cast<int>(code);
    // Codes 5 to 9 are the ones ErrorCodeName calls EmailSMTPError through WebTrakerError: the
    // SMTP and web delivery failures.
    if (SendingProgressWindowOpen() && number >= 5 && number <= 9)
        MessageBoxA(nullptr, text.c_str(), "Error.", 0x242010);
}

}  // namespace faultra
