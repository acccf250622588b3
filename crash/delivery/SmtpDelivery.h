#pragma once
#include <string>
#include <vector>

#include "crash/delivery/DeliveryProgress.h"
#include "crash/delivery/MailMessage.h"

namespace faultra {

// Fixed values of the SMTP channels that an installation or a test may change.
struct TSmtpSettings {
    // Asked after the system's own DNS servers when looking for a mail exchanger.
    std::string publicDnsServer = "8.8.8.8";
    std::string messageIdDomain = "faultra.invalid";
    // The port of every mail exchanger in server mode.
    int serverModePort = 25;
    // How long each reply is waited for; the MX look-up's whole budget.
    int replyTimeoutMs = 30000;
};

// The settings the program's own sending uses; the program (or a test)
// changes them before it fails, never while a report is being sent.
TSmtpSettings& InstalledSmtpSettings();

struct TSmtpRequest {
    bool serverMode = false;  // straight to each recipient's mail exchanger
    std::string sender;       // an address, or a whole sender such as "Name" <address>
    std::string host;
    int port = 25;
    std::string user, password;
    std::string subject, body;  // variables already expanded
    std::string recipients;     // separated by "," or ";"
    std::vector<TReportAttachment> attachments;
};

// One message per recipient; true when at least one was accepted. The
// statuses shown are "Resolving DNS..." (112), "Connecting with server..."
// (114), "Connected with server." (115) and "Sending message..." (116); each
// failure is warning EmailSMTPError.
bool SendBySmtp(const TSmtpRequest& request, const TSmtpSettings& settings, TDeliveryProgress& progress);

// The sender header and the envelope address taken from it.
std::string SenderHeader(const std::string& sender, const std::string& ownerName);
std::string EnvelopeSender(const std::string& senderHeader);
// The registered owner of the system, else the logged-on user.
std::string SenderName();

}  // namespace faultra
