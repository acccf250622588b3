#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "crash/delivery/DeliveryProgress.h"
#include "crash/delivery/ReportAttachment.h"

namespace faultra {

struct TMapiMailRequest {
    std::string recipients;     // separated by "," or ";"
    std::string subject, body;  // variables already expanded
    // Files that name no existing file are left out.
    std::vector<TReportAttachment> attachments;
    // The mail program shows its compose window before sending.
    bool showDialog = false;
    // The window the mail program's dialogs belong to; may be none.
    HWND parent = nullptr;
};

// Hands the message to the user's mail program through its Simple MAPI
// library (the one the registry names for the default mail program, else
// the system's). True when the program took it, or its user closed the
// compose window; each failure is warning EmailMAPIError.
bool SendByMailClient(const TMapiMailRequest& request, TDeliveryProgress& progress);

}  // namespace faultra
