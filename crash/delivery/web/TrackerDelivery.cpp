/*
 * Prepares and runs a tracker submission for one web channel. TrackerSubmission gathers addresses,
 * credentials, names and custom fields from the options and the report's facts. SubmitToTracker
 * builds the channel's report with a connection that drives the caller's progress window, runs it,
 * and then closes the window. It turns the result into an outcome and at most one message to the
 * user.
 */
#include "crash/delivery/web/TrackerDelivery.h"

#include "crash/config/EnvironmentReferences.h"
#include "rtl/Exceptions.h"

namespace faultra {

namespace {

constexpr int kInformationCaption = 0, kBugClosedText = 146, kUnknownErrorText = 147;

// The message of each failing result, from code 2 on.
int ResultText(TTrackerResult result) {
    switch (result) {
        case TTrackerResult::LoginFailed:
            return 148;
        case TTrackerResult::ProjectFailed:
            return 150;
        case TTrackerResult::SearchFailed:
            return 149;
        case TTrackerResult::InsertFailed:
            return 151;
        case TTrackerResult::UpdateFailed:
            return 152;
        default:
            return kUnknownErrorText;
    }
}

}  // namespace

std::string AddressWithCredentials(const std::string& address, unsigned port, const std::string& user,
                                   const std::string& password) {
    std::string text = address;
    if (port != 0) text += ":" + std::to_string(port);
    if (user.empty() && password.empty()) return text;
    const size_t scheme = text.find("://");
    const size_t at = scheme == std::string::npos ? 0 : scheme + 3;
    return text.insert(at, user + ":" + password + "@");
}

TTrackerSubmission TrackerSubmission(const TFaultraModuleOptions& options, const TTrackerFacts& facts,
                                     const std::string& attachment, std::vector<std::string> eventFields) {
    TTrackerSubmission s;
    s.version = facts.version;
    s.exceptionClass = facts.exceptionClass;
    s.exceptionMessage = facts.exceptionMessage;
    s.bugId = facts.bugId;
    s.baseAddress = AddressWithCredentials(options.WebAddress(), options.WebServerPort(), options.WebLogin(),
                                           options.WebLoginPassword());
    // Without a server there is no proxy, whatever its port and credentials say.
    if (!options.ProxyServer().empty()) {
        s.proxyAddress = AddressWithCredentials(options.ProxyServer(), options.ProxyServerPort(), options.ProxyLogin(),
                                                options.ProxyLoginPassword());
    }
    s.user = options.TrackerLogin();
    s.password = options.TrackerLoginPassword();
    // Project, category and assignee names have environment references expanded.
    s.project = ExpandEnvironmentReferences(options.TrackerProjectName());
    s.category = ExpandEnvironmentReferences(options.TrackerCategoryName());
    s.assignee = ExpandEnvironmentReferences(options.TrackerAssignee());
    s.attachment = attachment;
    // The event's entries come first, followed by four name=value entries; the OS and reproduce
    // entries are read back by name when a form is filled.
    s.customFields = std::move(eventFields);
    s.customFields.push_back("FogBugzTrialID=" + options.TrackerTrialKey());
    s.customFields.push_back("QX_OSType=" + facts.osType);
    s.customFields.push_back("QX_OSBuild=" + facts.osBuild);
    s.customFields.push_back("QX_ReproduceText=" + facts.reproduceSteps);
    return s;
}

TTrackerOutcome SubmitToTracker(int webDelivery, const TTrackerSubmission& submission,
                                const TFaultraModuleOptions& options, TTrackerDelivery& delivery) {
    // The connection reports its progress to `delivery`. A null report leaves the result Unknown,
    // which ends in the unknown-error warning.
    const auto report = MakeTrackerReport(webDelivery, [&delivery](const std::string& url, const std::string& proxy) {
        return std::make_unique<THTTPConnection>(url, proxy, delivery);
    });
    THTTPResponse response;
    TTrackerResult result = TTrackerResult::Unknown;
    // A tracker that cannot be reached fails this channel like any other
    // failure, so that the delivery still reports and may retry it.
    try {
        if (report) result = report->Submit(submission, response);
    } catch (const rtl::Exception& error) {
        // Only rtl::Exception is caught. Its message becomes the warning's error message, while
        // the error code stays as the response held it.
        response.errorText = error.message();
    }
    // Read before closing, because the bug-closed box is shown only when the window was.
    const bool progressShown = delivery.ProgressWindowShown();
    delivery.CloseProgressWindow();

    TTrackerOutcome outcome;
    // Without the window, a closed bug gets no box, and the result message is not suppressed.
    if (result == TTrackerResult::BugClosed && progressShown) {
        delivery.Inform(options.GetText(kBugClosedText), options.GetText(kInformationCaption));
        outcome.suppressResultMessage = true;
    }
    outcome.delivered = result == TTrackerResult::Done || result == TTrackerResult::BugClosed;
    if (!outcome.delivered) {
        // The step's text is followed, after a blank line, by the response's error code and its
        // quoted error text, each on its own line.
        delivery.Warning(options.GetText(ResultText(result)) +
                         "\r\n\r\nError Code: " + std::to_string(static_cast<int>(response.errorCode)) +
                         "\r\nError Message: \"" + response.errorText + "\"");
    }
    return outcome;
}

}  // namespace faultra
