/*
 * Sends a report by SMTP, one message per recipient. Mail goes either through the configured
 * server with optional AUTH LOGIN or, in server mode, straight to each recipient's mail exchanger
 * found by DNS. SendBySmtp splits the recipients and hands each to Conversation::RunReported,
 * which runs the whole dialogue and turns any exception into an EmailSMTPError warning, so the
 * next recipient is still tried. The sender header is built from the request's sender and the
 * system owner's name, and the envelope address is taken back out of it.
 */
#include "crash/delivery/SmtpDelivery.h"

#include <windows.h>

#include <winsock.h>

#include "base/Base64.h"
#include "crash/config/OperatingSystem.h"
#include "crash/delivery/MailExchanger.h"
#include "crash/delivery/RecipientList.h"
#include "crash/delivery/SmtpClient.h"

namespace faultra {
namespace {

constexpr int kResolvingText = 112, kConnectingText = 114, kConnectedText = 115, kSendingText = 116;

// Reads a REG_SZ value under HKEY_LOCAL_MACHINE into a 256-byte buffer; a missing key, a value of
// another type or one too large gives an empty string.
std::string MachineValue(const char* key, const char* value) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
    char text[256];
    DWORD size = sizeof text, type = 0;
    const bool read =
        RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    RegCloseKey(handle);
    // Registry strings need not be terminated, so the length stops at the first NUL within the
    // bytes actually read.
    return read ? std::string(text, strnlen(text, size)) : std::string();
}

std::string LocalHostName() {
    char name[251] = "";
    if (gethostname(name, sizeof name) != 0) return {};
    return std::string(name, strnlen(name, 250));
}

// Binds the request, settings and progress so each recipient's dialogue shares them; Run throws on
// any refused reply and RunReported catches it.
struct Conversation {
    const TSmtpRequest& request;
    const TSmtpSettings& settings;
    TDeliveryProgress& progress;

    void Run(const std::string& recipient, const std::string& host, int port, const std::string& user,
             const std::string& password) const {
        progress.Status(kConnectingText);
        TFaultraClientSMTP client(host, settings.replyTimeoutMs, port);
        client.Connect();
        const std::string from = SenderHeader(request.sender, SenderName());
        progress.Status(kConnectedText);
        const std::string hostName = LocalHostName();
        const std::string mailFrom = "MAIL FROM:<" + EnvelopeSender(from) + ">";
        // Any credential, user or password, chooses EHLO and AUTH LOGIN, with each sent
        // Base64-encoded; otherwise plain HELO is used.
        if (!user.empty() || !password.empty()) {
            client.Command("EHLO " + hostName, {250});
            client.Command("RSET", {250});
            // A server without authentication may refuse it and still take the mail.
            client.Command("AUTH LOGIN", {334, 500, 502});
            client.Command(base::EncodeBase64(user), {334, 500, 502});
            client.Command(base::EncodeBase64(password), {235, 500, 502});
        } else {
            client.Command("HELO " + hostName, {250});
            client.Command("RSET", {250});
        }
        client.Command(mailFrom, {250});
        progress.Status(kSendingText);
        // The message ID is the tick count at composition plus the configured domain.
        const std::string message = ComposeMailMessage({MailDate(), from, request.subject, recipient,
                                                        std::to_string(GetTickCount()) + "@" + settings.messageIdDomain,
                                                        request.body, request.attachments});
        client.Command("RCPT TO:<" + recipient + ">", {250, 251});
        client.Command("DATA", {354});
        client.SetSentEvent([this](size_t position, size_t total) {
            // Percent of the message bytes sent: 512 of 2048 gives 25.
            progress.Position(static_cast<int>(static_cast<unsigned long long>(position) * 100 / total));
        });
        client.Command(message, {250});
        // Cleared so that the QUIT below and anything later no longer move the progress bar.
        client.SetSentEvent(nullptr);
        // The message is accepted: a server that ignores the goodbye changes nothing.
        try {
            client.SendText("QUIT\r\n");
        } catch (const EFaultraSocketError&) {
        }
    }

    bool RunReported(const std::string& recipient, const std::string& host, int port, const std::string& user,
                     const std::string& password) const {
        try {
            Run(recipient, host, port, user, password);
            return true;
        } catch (const rtl::Exception& error) {
            progress.Warning(TFaultraLogErrorCode::EmailSMTPError, "[SMTP] " + error.message());
        } catch (const std::exception& error) {
            progress.Warning(TFaultraLogErrorCode::EmailSMTPError, std::string("[SMTP] ") + error.what());
        } catch (...) {
            progress.Warning(TFaultraLogErrorCode::EmailSMTPError, "General 'SMTP' error.");
        }
        return false;
    }
};

}  // namespace

TSmtpSettings& InstalledSmtpSettings() {
    static TSmtpSettings settings;
    return settings;
}

std::string SenderHeader(const std::string& sender, const std::string& ownerName) {
    // A sender already holding a quote or angle bracket is taken as a whole header; a bare address
    // gets the owner name in quotes, followed by the address in angle brackets.
    if (sender.find_first_of("\"<") != std::string::npos) return sender;
    return "\"" + ownerName + "\" <" + sender + ">";
}

std::string EnvelopeSender(const std::string& senderHeader) {
    const size_t quoteBracket = senderHeader.find("\" <");
    if (quoteBracket == std::string::npos) return senderHeader;
    std::string address = senderHeader.substr(quoteBracket + 3);
    // Drops the closing angle bracket that SenderHeader put after the address.
    if (!address.empty()) address.pop_back();
    return address;
}

std::string SenderName() {
    std::string owner = MachineValue("SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION", "RegisteredOwner");
    if (owner.empty()) owner = MachineValue("SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION", "RegisteredOwner");
    if (owner.empty()) owner = MachineValue("SOFTWARE\\MICROSOFT\\MS SETUP (ACME)\\USER INFO", "DefName");
    const OsVersion os = RunningOsVersion();
    // On platform 2 version 6.0 an owner of exactly "Microsoft" is dropped, so the logged-on user
    // name is used instead.
    if (os.platform == 2 && os.major == 6 && os.minor == 0 && owner == "Microsoft") owner.clear();
    if (!owner.empty()) return owner;
    char user[257] = "";
    DWORD size = sizeof user;
    // A failed GetUserNameA yields an empty name.
    return GetUserNameA(user, &size) ? std::string(user) : std::string();
}

bool SendBySmtp(const TSmtpRequest& request, const TSmtpSettings& settings, TDeliveryProgress& progress) {
    const Conversation conversation{request, settings, progress};
    const std::vector<std::string> recipients = SplitRecipients(request.recipients);
    bool anySent = false;
    for (size_t i = 0; i < recipients.size(); ++i) {
        progress.Position(0);
        progress.Recipient(i + 1, recipients.size());
        // Outside server mode every recipient goes to the configured host with the request's
        // credentials.
        if (!request.serverMode) {
            anySent |=
                conversation.RunReported(recipients[i], request.host, request.port, request.user, request.password);
            continue;
        }
        progress.Status(kResolvingText);
        std::string exchanger;
        try {
            // A look-up failure skips only this recipient, after its warning.
            exchanger =
                ResolveMailExchanger(recipients[i], settings.replyTimeoutMs, DnsServers(settings.publicDnsServer));
        } catch (const EFaultraSocketError& error) {
            progress.Warning(TFaultraLogErrorCode::EmailSMTPError, "[SMTP] " + error.message());
            continue;
        }
        // No authentication towards a mail exchanger.
        anySent |= conversation.RunReported(recipients[i], exchanger, settings.serverModePort, {}, {});
    }
    // True when any recipient's dialogue ran to an accepted message; if all fail, or there are no
    // recipients, the result is false.
    return anySent;
}

}  // namespace faultra
