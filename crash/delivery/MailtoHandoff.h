#pragma once
#include <string>

#include "crash/delivery/DeliveryProgress.h"

namespace faultra {

// The bytes of a mailto text: "-", digits and ASCII letters stay, and so do
// bytes from 0x80 up; every other byte becomes "%" and two upper-case
// hexadecimal digits.
std::string MailtoEncode(const std::string& text);

// The command line that hands the message to the registered mailto program:
// every "%1" of its command becomes "mailto:RECIPIENTS?Subject=...&Body=...".
// A body too long for a command line (32,767 characters with its end) is cut
// at a whole encoded character, so that the program still starts.
std::string MailtoCommandLine(const std::string& command, const std::string& recipients, const std::string& subject,
                              const std::string& body);

// Starts the mailto program with the recipients, the subject and the body
// (variables already expanded) and waits until it ends. True when it was
// started and has ended; a failure to start is warning EmailShellError with
// the system's message.
bool SendByMailto(const std::string& recipients, const std::string& subject, const std::string& body,
                  TDeliveryProgress& progress);

}  // namespace faultra
