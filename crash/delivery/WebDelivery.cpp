#include "crash/delivery/WebDelivery.h"

namespace faultra {
namespace {

struct WebKind {
    const char* name;
    TFaultraLogErrorCode warning;
};

WebKind KindOf(TWebChannel channel) {
    switch (channel) {
        case TWebChannel::Http:
            return {"HTTP", TFaultraLogErrorCode::WebHTTPError};
        case TWebChannel::Https:
            return {"HTTPS", TFaultraLogErrorCode::WebHTTPSError};
        case TWebChannel::Ftp:
            return {"FTP", TFaultraLogErrorCode::WebFTPError};
        case TWebChannel::Bugzilla:
            return {"Bugzilla", TFaultraLogErrorCode::WebTrakerError};
        case TWebChannel::FogBugz:
            return {"FogBugz", TFaultraLogErrorCode::WebTrakerError};
        default:
            return {"Mantis", TFaultraLogErrorCode::WebTrakerError};
    }
}

}  // namespace

// The uploads and trackers are not in this build yet: every web channel
// answers as one whose platform library is missing.
TWebDeliveryResult SendByWeb(const TWebDeliveryRequest& request, TDeliveryProgress& progress) {
    progress.Close();
    const WebKind kind = KindOf(request.channel);
    progress.Warning(kind.warning,
                     std::string(kind.name) + " error code: -1 - Cannot find the \"wininet.dll\" library.");
    return {};
}

}  // namespace faultra
