// Drives the web form client from the command line, for web-cases.py, which
// runs it against servers of its own. Usage: WebClient URL PROXY COMMAND...
// with the commands
//   prepare PAGE get|post|multipart    field NAME=VALUE    file NAME=PATH
//   custom NAME=VALUE (kept for addcustom)    addcustom
//   input|textarea|selected NAME    option NAME=TEXT    counted NAME
//   send | send-progress    pageis PAGE|CONTAINS|LACKS
// Prints each notification, each send's outcome and the fields it leaves.
#include <cstdio>
#include <string>
#include <vector>

#include "crash/delivery/web/HttpConnection.h"

namespace {

class PrintingConnection : public faultra::THTTPConnectionBase {
public:
    using THTTPConnectionBase::THTTPConnectionBase;
    void Notify(faultra::THTTPNotify code, int value) override {
        std::printf("notify %d %d\n", static_cast<int>(code), value);
    }
};

// One line: line breaks and backslashes escaped.
std::string Line(const std::string& text) {
    std::string line;
    for (const char c : text) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    return line;
}

std::pair<std::string, std::string> Split(const std::string& text, char separator) {
    const size_t at = text.find(separator);
    return {text.substr(0, at), at == std::string::npos ? std::string() : text.substr(at + 1)};
}

void Run(PrintingConnection& connection, const std::vector<std::string>& commands) {
    std::vector<std::string> custom;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string& command = commands[i];
        const std::string argument = i + 1 < commands.size() ? commands[i + 1] : std::string();
        if (command == "prepare") {
            const std::string method = commands.at(i + 2);
            connection.Prepare(argument, method == "get"    ? faultra::THTTPMethod::Get
                                         : method == "post" ? faultra::THTTPMethod::PostUrlEncoded
                                                            : faultra::THTTPMethod::PostMultipart);
            i += 2;
            continue;
        }
        if (command == "send" || command == "send-progress") {
            faultra::THTTPResponse response;
            const bool sent = connection.Send(response, command == "send-progress");
            std::printf("sent %d status %d page %s\n", sent ? 1 : 0, response.statusCode, response.page.c_str());
            std::printf("status-text %s\nerror %lu %s\nbody %s\n", response.statusText.c_str(), response.errorCode,
                        Line(response.errorText).c_str(), Line(response.body).c_str());
            continue;
        }
        if (command == "addcustom") {
            connection.AddCustomFields(custom);
            continue;
        }
        ++i;
        if (command == "field") {
            const auto [name, value] = Split(argument, '=');
            connection.AddField(name, value);
        } else if (command == "file") {
            const auto [name, path] = Split(argument, '=');
            connection.AddFile(name, path);
        } else if (command == "custom") {
            custom.push_back(argument);
        } else if (command == "input") {
            connection.CopyInput(argument);
        } else if (command == "textarea") {
            connection.CopyTextArea(argument);
        } else if (command == "selected") {
            connection.CopySelected(argument);
        } else if (command == "option") {
            const auto [name, text] = Split(argument, '=');
            connection.CopyOption(name, text);
        } else if (command == "counted") {
            std::printf("counted %d\n", connection.CopyCountedTitle(argument) ? 1 : 0);
        } else if (command == "pageis") {
            const auto [page, rest] = Split(argument, '|');
            const auto [contains, lacks] = Split(rest, '|');
            std::printf("pageis %d\n", connection.PageIs(page, contains, lacks) ? 1 : 0);
        } else {
            std::fprintf(stderr, "WebClient: unknown command %s\n", command.c_str());
            std::exit(2);
        }
    }
    for (const auto& [name, value] : connection.Fields())
        std::printf("field %s=%s\n", name.c_str(), Line(value).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: WebClient URL PROXY COMMAND...\n");
        return 2;
    }
    try {
        PrintingConnection connection(argv[1], argv[2]);
        connection.Open();
        Run(connection, std::vector<std::string>(argv + 3, argv + argc));
        connection.Close();
    } catch (const rtl::Exception& error) {
        std::printf("raised %s\n", error.message().c_str());
    }
    std::fflush(stdout);
    return 0;
}
