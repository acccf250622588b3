#pragma once
#include <string>
#include <vector>

#include "crash/delivery/ReportAttachment.h"

namespace faultra {

// What an HTTP, HTTPS or FTP upload sends where.
struct TUploadRequest {
    std::string host, path;  // the path without its leading "/"
    int port = 0;
    std::string user, password;
    std::vector<TReportAttachment> attachments;  // full path and the name it is sent under
    std::vector<std::string> customFields;       // name=value, posted before the files (HTTP only)
    std::string proxy;                           // host:port; empty: the system's own settings
    std::string proxyUser, proxyPassword;
};

// Code 0 success; -1 the internet library or one of its functions is
// missing; else a platform error code, or for HTTP the server's status
// (2147483647 when it is no number).
struct TUploadResult {
    long code = 0;
    std::string text;
};

enum class TUploadStep { Connecting, Connected, Sending };

class TUploadProgress {
public:
    virtual ~TUploadProgress() = default;
    virtual void Progress(TUploadStep step, size_t total, size_t done) = 0;
};

// A multipart form of the custom fields and the files, posted to the path.
TUploadResult UploadByHttp(const TUploadRequest& request, bool secure, TUploadProgress& progress);
// Each file stored in the path's folder, in passive mode.
TUploadResult UploadByFtp(const TUploadRequest& request, TUploadProgress& progress);

// The warning of a failed upload: "HTTP error code: 404 (Not Found)".
std::string UploadWarningText(const std::string& kindName, const TUploadResult& result);

}  // namespace faultra
