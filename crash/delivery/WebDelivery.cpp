/*
 * Sends a report through a web channel. HTTP, HTTPS and FTP upload the archive to an address built
 * from the module options, while Bugzilla, FogBugz and Mantis file or update a bug through
 * SubmitToTracker. Both paths adapt the shared TDeliveryProgress: UploadProgress maps upload steps
 * to status texts and percentages, and TrackerSide forwards tracker statuses, warnings and an
 * information box. An upload closes the progress window itself before any warning; a tracker is
 * given CloseProgressWindow to do so.
 */
#include "crash/delivery/WebDelivery.h"

#include <cmath>

#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/OperatingSystem.h"
#include "crash/delivery/web/TrackerDelivery.h"
#include "crash/delivery/web/WebAddress.h"
#include "crash/delivery/web/WebUpload.h"
#include "crash/report/system/ProgramFacts.h"

namespace faultra {
namespace {

// The same status text numbers the SMTP channel uses.
enum Text { kConnectingText = 114, kConnectedText = 115, kSendingText = 116 };

struct UploadKind {
    const char* name;
    TFaultraLogErrorCode warning;
};

// Any channel other than HTTP or HTTPS is reported as FTP; besides those two, only FTP reaches
// here.
UploadKind UploadKindOf(TWebChannel channel) {
    switch (channel) {
        case TWebChannel::Http:
            return {"HTTP", TFaultraLogErrorCode::WebHTTPError};
        case TWebChannel::Https:
            return {"HTTPS", TFaultraLogErrorCode::WebHTTPSError};
        default:
            return {"FTP", TFaultraLogErrorCode::WebFTPError};
    }
}

class UploadProgress : public TUploadProgress {
public:
    explicit UploadProgress(TDeliveryProgress& progress) : progress_(progress) {}

    // Connecting also resets the bar to 0; total and done are read only while sending.
    void Progress(TUploadStep step, size_t total, size_t done) override {
        switch (step) {
            case TUploadStep::Connecting:
                progress_.Position(0);
                progress_.Status(kConnectingText);
                break;
            case TUploadStep::Connected:
                progress_.Status(kConnectedText);
                break;
            case TUploadStep::Sending:
                progress_.Status(kSendingText);
                // The default rounding mode takes halves to the even neighbour.
                if (total != 0) progress_.Position(static_cast<int>(std::nearbyint(100.0 * done / total)));
                break;
        }
    }

private:
    TDeliveryProgress& progress_;
};

// Takes host and path from the parsed web address, plus port, login and attachments; the proxy
// entries are filled, as host:port, only when a proxy server is set.
TUploadRequest UploadRequestFor(const TWebDeliveryRequest& request) {
    const TFaultraModuleOptionsEx& options = *request.exception.options;
    TWebAddress address;
    ParseWebAddress(options.WebAddress(), address);
    TUploadRequest upload;
    upload.host = address.host;
    upload.path = address.path;
    upload.port = static_cast<int>(options.WebServerPort());
    upload.user = options.WebLogin();
    upload.password = options.WebLoginPassword();
    upload.attachments = request.attachments;
    // FTP has no form to carry custom fields.
    if (request.channel != TWebChannel::Ftp) upload.customFields = request.customWebFields;
    if (!options.ProxyServer().empty()) {
        upload.proxy = options.ProxyServer() + ":" + std::to_string(options.ProxyServerPort());
        upload.proxyUser = options.ProxyLogin();
        upload.proxyPassword = options.ProxyLoginPassword();
    }
    return upload;
}

// Result code 0 means success; any other code becomes the channel's warning, and the result stays
// not sent and not told.
TWebDeliveryResult Upload(const TWebDeliveryRequest& request, TDeliveryProgress& progress) {
    const TUploadRequest upload = UploadRequestFor(request);
    UploadProgress uploadProgress(progress);
    const TUploadResult result = request.channel == TWebChannel::Ftp
                                     ? UploadByFtp(upload, uploadProgress)
                                     : UploadByHttp(upload, request.channel == TWebChannel::Https, uploadProgress);
    progress.Close();
    if (result.code == 0) return {true, false};
    const UploadKind kind = UploadKindOf(request.channel);
    progress.Warning(kind.warning, UploadWarningText(kind.name, result));
    return {};
}

// The tracker's side of the delivery: the send-progress window, the
// runtime's warnings and the user's information box.
class TrackerSide : public TTrackerDelivery {
public:
    TrackerSide(TDeliveryProgress& progress, bool windowShown) : progress_(progress), windowShown_(windowShown) {}

    void Status(int textNumber) override { progress_.Status(textNumber); }
    void Position(int percent) override { progress_.Position(percent); }
    bool ProgressWindowShown() const override { return windowShown_; }
    void CloseProgressWindow() override { progress_.Close(); }
    void Warning(const std::string& text) override { progress_.Warning(TFaultraLogErrorCode::WebTrakerError, text); }
    void Inform(const std::string& text, const std::string& caption) override {
        // With no owner window, the box is task-modal, topmost and a service notification, so it
        // appears on the active desktop.
        MessageBoxA(nullptr, text.c_str(), caption.c_str(),
                    MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION);
    }

private:
    TDeliveryProgress& progress_;
    bool windowShown_;
};

// Collects what a tracker needs about the failure: program version, exception class and message,
// bug identifier, system name and build, and the user's reproduction steps.
TTrackerFacts TrackerFactsOf(const ExceptionBeingHandled& exception) {
    const OsVersion os = RunningOsVersion();
    TTrackerFacts facts;
    facts.version = ProgramVersion();
    facts.exceptionClass = exception.thrown.reportTypeName;
    facts.exceptionMessage = exception.thrown.reportMessage;
    facts.bugId = exception.bugIdentifier;
    facts.osType = OperatingSystemName(os);
    facts.osBuild = BuildNumberText(os);
    facts.reproduceSteps = exception.choices.reproduceSteps;
    return facts;
}

TWebDeliveryResult FileInTracker(const TWebDeliveryRequest& request, TDeliveryProgress& progress) {
    const TFaultraModuleOptionsEx& options = *request.exception.options;
    // A tracker gets only the first attachment's path, or an empty one when there is none.
    const std::string archive = request.attachments.empty() ? std::string() : request.attachments.front().path;
    TrackerSide side(progress, request.progressShown);
    // The channel goes to the tracker code as its integer value, 4 to 6.
    const TTrackerOutcome outcome = SubmitToTracker(
        static_cast<int>(request.channel),
        TrackerSubmission(options, TrackerFactsOf(request.exception), archive, request.customWebFields), options, side);
    // The tracker alone decides whether the usual result message is suppressed.
    return {outcome.delivered, outcome.suppressResultMessage};
}

}  // namespace

TWebDeliveryResult SendByWeb(const TWebDeliveryRequest& request, TDeliveryProgress& progress) {
    switch (request.channel) {
        case TWebChannel::Http:
        case TWebChannel::Https:
        case TWebChannel::Ftp:
            return Upload(request, progress);
        case TWebChannel::Bugzilla:
        case TWebChannel::FogBugz:
        case TWebChannel::Mantis:
            return FileInTracker(request, progress);
        // None, or any unknown channel, sends nothing and only closes the window.
        default:
            progress.Close();
            return {};
    }
}

}  // namespace faultra
