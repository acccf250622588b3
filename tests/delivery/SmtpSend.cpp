// Sends one report by SMTP as the runtime would, for smtp-cases.py, which
// runs it against servers of its own and reads what they received.
// Usage: SmtpSend NAME=VALUE... with the names of TSmtpRequest and
// TSmtpSettings (attachments: paths separated by "|"; bodyFile: the body's file). Prints what the
// progress window and the warnings would show, then "result 1" or "result 0".
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "crash/delivery/SmtpDelivery.h"

namespace {

class PrintedProgress : public faultra::TDeliveryProgress {
public:
    void Status(int textNumber) override { std::printf("status %d\n", textNumber); }
    void Recipient(size_t number, size_t total) override { std::printf("recipient %u/%u\n", number, total); }
    void Position(int) override {}
    void Close() override {}
    void Warning(faultra::TFaultraLogErrorCode, const std::string& text) override {
        // One line per warning: its line breaks shown as "\n".
        std::string line;
        for (const char c : text) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
        std::printf("warning %s\n", line.c_str());
    }
};

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "SmtpSend: %s is not NAME=VALUE\n", argv[i]);
            return 2;
        }
        values[argument.substr(0, equals)] = argument.substr(equals + 1);
    }
    faultra::TSmtpRequest request;
    request.serverMode = values["serverMode"] == "1";
    request.sender = values["sender"];
    request.host = values["host"];
    request.port = std::atoi(values["port"].c_str());
    request.user = values["user"];
    request.password = values["password"];
    request.subject = values["subject"];
    if (!values["bodyFile"].empty()) {
        std::FILE* file = std::fopen(values["bodyFile"].c_str(), "rb");
        if (file == nullptr) return 2;
        for (int c; (c = std::fgetc(file)) != EOF;) request.body += static_cast<char>(c);
        std::fclose(file);
    }
    request.recipients = values["recipients"];
    for (size_t start = 0; start < values["attachments"].size();) {
        size_t end = values["attachments"].find('|', start);
        if (end == std::string::npos) end = values["attachments"].size();
        const std::string path = values["attachments"].substr(start, end - start);
        request.attachments.push_back({path, FileName(path)});
        start = end + 1;
    }
    faultra::TSmtpSettings settings;
    if (values.count("publicDnsServer")) settings.publicDnsServer = values["publicDnsServer"];
    if (values.count("messageIdDomain")) settings.messageIdDomain = values["messageIdDomain"];
    if (values.count("serverModePort")) settings.serverModePort = std::atoi(values["serverModePort"].c_str());
    if (values.count("replyTimeoutMs")) settings.replyTimeoutMs = std::atoi(values["replyTimeoutMs"].c_str());
    PrintedProgress progress;
    const bool sent = faultra::SendBySmtp(request, settings, progress);
    std::printf("result %d\n", sent ? 1 : 0);
    return 0;
}
