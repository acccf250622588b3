#pragma once
#include <string>
#include <vector>

#include "crash/config/ExceptionBeingHandled.h"
#include "crash/delivery/DeliveryProgress.h"
#include "crash/delivery/ReportAttachment.h"

namespace faultra {

// The web channels of `WebDelivery`.
enum class TWebChannel : int { None = 0, Http = 1, Https = 2, Ftp = 3, Bugzilla = 4, FogBugz = 5, Mantis = 6 };

struct TWebDeliveryRequest {
    TWebChannel channel = TWebChannel::None;
    // Its options (address, logins, proxy, tracker fields, texts), record,
    // report and bug identifier.
    const ExceptionBeingHandled& exception;
    // The report archive, as delivery packed it.
    std::vector<TReportAttachment> attachments;
    // Lines name=value that the custom-web-fields event filled; the HTTP and
    // HTTPS uploads and the trackers send them, FTP does not.
    const std::vector<std::string>& customWebFields;
    // The send-progress window is in use (a tracker then tells the user of a
    // closed bug itself).
    bool progressShown = false;
};

struct TWebDeliveryResult {
    bool sent = false;
    // The channel told the user the outcome itself: no result message follows.
    bool userTold = false;
};

// Sends the report through the web channel: an HTTP, HTTPS or FTP upload to
// `WebAddress`, or a bug filed in a tracker there. A failure is recorded
// unchanged as the channel's warning (WebHTTPError, WebHTTPSError,
// WebFTPError or WebTrakerError). The window is closed before the result is
// reported.
TWebDeliveryResult SendByWeb(const TWebDeliveryRequest& request, TDeliveryProgress& progress);

}  // namespace faultra
