/*
 * Reads SMTP reply codes and finds where a multi-line reply ends, then drives the SMTP dialogue
 * over the socket client. The constructor installs SmtpReplyComplete so each read stops at a final
 * line. Connect and Command both end in RequireReply, which fails with the session log when the
 * reply's code is not among those accepted.
 */
#include "crash/delivery/SmtpClient.h"

#include <algorithm>
#include <cctype>

namespace faultra {

int SmtpReplyCode(const std::string& reply) {
    size_t digits = 0;
    while (digits < reply.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(reply[digits]))) ++digits;
    return digits == 0 ? -1 : std::stoi(reply.substr(0, digits));
}

bool SmtpReplyComplete(const std::string& reply) {
    if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0) return false;
    // The search starts before the closing CR LF: in "250-a\r\n250 b\r\n" the last line is "250
    // b", which is final.
    const size_t lineStart = reply.rfind("\r\n", reply.size() - 3);
    const std::string last = reply.substr(lineStart == std::string::npos ? 0 : lineStart + 2);
    return last.size() < 4 || last[3] != '-';
}

TFaultraClientSMTP::TFaultraClientSMTP(std::string host, int timeoutMs, int port)
    : TFaultraClientSocket(std::move(host), timeoutMs, true, port) {
    SetReplyComplete(SmtpReplyComplete);
}

void TFaultraClientSMTP::Connect() {
    TFaultraClientSocket::Connect();
    RequireReply({220});
}

bool TFaultraClientSMTP::Command(const std::string& text, std::initializer_list<int> accepted) {
    if (text.empty()) return false;
    std::string command = text;
    if (command.size() < 2 || command.compare(command.size() - 2, 2, "\r\n") != 0) command += "\r\n";
    if (SendText(command) != command.size()) Fail(Log());
    AppendToLog(command);
    RequireReply(accepted);
    return true;
}

void TFaultraClientSMTP::RequireReply(std::initializer_list<int> accepted) {
    const int code = SmtpReplyCode(ReadOrFail());
    if (std::find(accepted.begin(), accepted.end(), code) == accepted.end()) Fail(Log());
}

}  // namespace faultra
