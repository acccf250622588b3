// Uploads files as the HTTP, HTTPS and FTP channels would, for
// web-cases.py, which runs it against servers of its own.
// Usage: WebUploadRun KIND NAME=VALUE... with KIND http, https or ftp and the
// names of TUploadRequest (attachments: paths separated by "|", each sent
// under its file name; field: one custom field, repeatable). Prints the
// progress, then "result CODE" and "warning TEXT" when it failed.
#include <cstdio>
#include <string>

#include "crash/delivery/web/WebUpload.h"

namespace {

class PrintedProgress : public faultra::TUploadProgress {
public:
    void Progress(faultra::TUploadStep step, size_t total, size_t done) override {
        std::printf("progress %d %u %u\n", static_cast<int>(step), total, done);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string kind = argv[1];
    faultra::TUploadRequest request;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals), value = argument.substr(equals + 1);
        if (name == "host") {
            request.host = value;
        } else if (name == "path") {
            request.path = value;
        } else if (name == "port") {
            request.port = std::stoi(value);
        } else if (name == "user") {
            request.user = value;
        } else if (name == "password") {
            request.password = value;
        } else if (name == "field") {
            request.customFields.push_back(value);
        } else if (name == "proxy") {
            request.proxy = value;
        } else if (name == "proxyUser") {
            request.proxyUser = value;
        } else if (name == "proxyPassword") {
            request.proxyPassword = value;
        } else if (name == "attachments") {
            for (size_t start = 0; start < value.size();) {
                size_t end = value.find('|', start);
                if (end == std::string::npos) end = value.size();
                const std::string path = value.substr(start, end - start);
                request.attachments.push_back({path, path.substr(path.find_last_of("\\/") + 1)});
                start = end + 1;
            }
        } else {
            std::fprintf(stderr, "WebUploadRun: unknown %s\n", argv[i]);
            return 2;
        }
    }
    PrintedProgress progress;
    const auto result = kind == "ftp" ? faultra::UploadByFtp(request, progress)
                                      : faultra::UploadByHttp(request, kind == "https", progress);
    std::printf("result %ld\n", result.code);
    const char* kindName = kind == "ftp" ? "FTP" : kind == "https" ? "HTTPS" : "HTTP";
    if (result.code != 0) std::printf("warning %s\n", faultra::UploadWarningText(kindName, result).c_str());
    std::fflush(stdout);
    return 0;
}
