#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crash/delivery/web/HttpConnection.h"

namespace faultra {

// What a bug tracker is told about one exception.
struct TTrackerSubmission {
    std::string version;  // of the program's main module
    std::string exceptionClass, exceptionMessage;
    std::string bugId;                      // four hexadecimal digits
    std::string baseAddress, proxyAddress;  // as the web form client takes them
    std::string user, password;             // the tracker account
    std::string project, category, assignee;
    std::string attachment;  // the report archive; empty: none
    // name=value entries of the custom-web-fields event, followed by
    // FogBugzTrialID, QX_OSType, QX_OSBuild and QX_ReproduceText.
    std::vector<std::string> customFields;
};

enum class TTrackerResult {
    Done,
    BugClosed,
    Unknown,
    LoginFailed,
    ProjectFailed,
    SearchFailed,
    InsertFailed,
    UpdateFailed,
};

// Files a report in a web bug tracker through its own pages: logs in, looks
// for the bug of the same exception, and creates it or counts one more
// occurrence in its title. A closed or resolved bug is left alone.
class THTTPSendReport {
public:
    using ConnectionMaker =
        std::function<std::unique_ptr<THTTPConnectionBase>(const std::string& url, const std::string& proxy)>;
    explicit THTTPSendReport(ConnectionMaker maker);
    virtual ~THTTPSendReport() = default;

    // Opening the connection raises rtl::Exception when it fails; the last
    // response (with the failing call's error) is left in `response`.
    TTrackerResult Submit(const TTrackerSubmission& submission, THTTPResponse& response);

protected:
    virtual TTrackerResult Run(THTTPConnectionBase& connection, const TTrackerSubmission& submission) = 0;

    static std::string Entry(const TTrackerSubmission& submission, const std::string& name);
    // Whether `page` contains `text`, ignoring case.
    static bool Contains(const std::string& page, const std::string& text);
    static std::string SearchText(const std::string& exceptionClass, const std::string& bugId);
    // Sends the prepared request with the custom fields merged last.
    static bool SendWithCustomFields(THTTPConnectionBase& connection, const TTrackerSubmission& submission,
                                     bool reportProgress = false);

private:
    ConnectionMaker maker_;
};

// The tracker of a web channel (4 Bugzilla, 5 FogBugz, 6 Mantis); null for the others.
std::unique_ptr<THTTPSendReport> MakeTrackerReport(int webDelivery, THTTPSendReport::ConnectionMaker maker);

}  // namespace faultra
