#pragma once

namespace faultra {

// Result codes of the runtime's failed steps, as warnings carry them.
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

}  // namespace faultra
