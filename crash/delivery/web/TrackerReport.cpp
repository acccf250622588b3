/*
 * Files one exception in a web bug tracker. Submit builds a connection through the injected maker
 * from the submission's base and proxy addresses, opens it, passes it to the subclass's Run,
 * copies out the last response and closes it. The static helpers give subclasses a lookup of
 * custom fields, a case-insensitive page search, the search phrase for a bug and a send that
 * carries the custom fields. MakeTrackerReport picks the subclass from the web channel number.
 */
#include "crash/delivery/web/TrackerReport.h"

#include "base/AsciiCase.h"
#include "crash/delivery/web/BugzillaReport.h"
#include "crash/delivery/web/FogBugzReport.h"
#include "crash/delivery/web/MantisReport.h"

namespace faultra {

THTTPSendReport::THTTPSendReport(ConnectionMaker maker) : maker_(std::move(maker)) {}

TTrackerResult THTTPSendReport::Submit(const TTrackerSubmission& submission, THTTPResponse& response) {
    const auto connection = maker_(submission.baseAddress, submission.proxyAddress);
    connection->Open();
    const TTrackerResult result = Run(*connection, submission);
    // The response is copied before Close, so it still holds the answer to the last call Run made.
    response = connection->Response();
    connection->Close();
    return result;
}

std::string THTTPSendReport::Entry(const TTrackerSubmission& submission, const std::string& name) {
    const std::string prefix = name + "=";
    // The search runs from the back, so the last entry of a name wins: with "A=1" and "A=2" the
    // result is "2". A missing name gives an empty string, the same result as an empty value.
    for (auto entry = submission.customFields.rbegin(); entry != submission.customFields.rend(); ++entry) {
        if (entry->compare(0, prefix.size(), prefix) == 0) return entry->substr(prefix.size());
    }
    return {};
}

bool THTTPSendReport::Contains(const std::string& page, const std::string& text) {
    // Both texts are lowered on every call, and only ASCII letters change case.
    return base::LowerAscii(page).find(base::LowerAscii(text)) != std::string::npos;
}

std::string THTTPSendReport::SearchText(const std::string& exceptionClass, const std::string& bugId) {
    // For example "EAccessViolation" and "1A2B" give "EAccessViolation (1A2B)".
    return exceptionClass + " (" + bugId + ")";
}

bool THTTPSendReport::SendWithCustomFields(THTTPConnectionBase& connection, const TTrackerSubmission& submission,
                                           bool reportProgress) {
    connection.AddCustomFields(submission.customFields);
    // This response is local and is thrown away, so only Send's success reaches the caller.
    THTTPResponse response;
    return connection.Send(response, reportProgress);
}

std::unique_ptr<THTTPSendReport> MakeTrackerReport(int webDelivery, THTTPSendReport::ConnectionMaker maker) {
    // Any other channel number gives null, so the caller must check the result before calling
    // Submit.
    switch (webDelivery) {
        case 4:
            return std::make_unique<THTTPBugzillaSendReport>(std::move(maker));
        case 5:
            return std::make_unique<THTTPFogBugzSendReport>(std::move(maker));
        case 6:
            return std::make_unique<THTTPMantisSendReport>(std::move(maker));
        default:
            return nullptr;
    }
}

}  // namespace faultra
