#pragma once
#include <string>

namespace faultra {

// Result codes of the runtime's failed steps.
enum class TFaultraLogErrorCode {
    None,
    ShowError,
    LogError,
    EmailMAPIError,
    EmailShellError,
    EmailSMTPError,
    WebHTTPError,
    WebHTTPSError,
    WebFTPError,
    WebTrakerError,
};

const char* ErrorCodeName(TFaultraLogErrorCode code);

struct WarningState {
    TFaultraLogErrorCode code = TFaultraLogErrorCode::None;
    std::string text;
};

// The last warning (last writer wins), read by the dialogs and the error event.
const WarningState& CurrentWarning();
void ClearWarning();

// Records a failed step. Called inside the handler of what failed: the text
// is "[section] message", or "General 'section' error." when what is in
// flight is no exception object. Also written to the debugger output.
void Warning(TFaultraLogErrorCode code, const std::string& sectionText);

// Filled by the parts that know them: where the exception in flight was
// raised, and whether the sending progress window is open (delivery
// failures are then also shown in a message box).
extern void* (*CurrentExceptionAddress)();
extern bool (*SendingProgressWindowOpen)();

}  // namespace faultra
