#pragma once
#include <string>
#include <vector>

#include "crash/delivery/ReportAttachment.h"

namespace faultra {

struct TMailMessage {
    std::string date;  // as MailDate gives it
    std::string from;  // the sender header
    std::string subject;
    std::string recipient;
    std::string messageId;  // without the angle brackets
    std::string body;
    std::vector<TReportAttachment> attachments;
};

// The MIME text of the message, ready for DATA: CR LF lines, the body in
// plain text, each existing file in Base64, ending in a line ".".
std::string ComposeMailMessage(const TMailMessage& message);

// Local time with its whole-hour zone, e.g. "Tue, 3 Mar 2026 09:05:01 -0500".
std::string MailDate();
// A single line: each run of control characters becomes one space.
std::string SingleLine(const std::string& value);

}  // namespace faultra
