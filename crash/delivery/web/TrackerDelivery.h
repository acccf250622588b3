#pragma once
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/delivery/web/ProgressConnection.h"
#include "crash/delivery/web/TrackerReport.h"

namespace faultra {

// What the report knows of the exception that a tracker is told about.
struct TTrackerFacts {
    std::string version;  // of the program's main module
    std::string exceptionClass, exceptionMessage;
    std::string bugId;
    std::string osType, osBuild;
    std::string reproduceSteps;
};

// A server address as the web form client takes it: `port` appended when
// not 0, and "user:password@" after the scheme when either is given.
std::string AddressWithCredentials(const std::string& address, unsigned port, const std::string& user,
                                   const std::string& password);

// The inputs of a submission from the options; `eventFields` are the
// entries the custom-web-fields event left.
TTrackerSubmission TrackerSubmission(const TFaultraModuleOptions& options, const TTrackerFacts& facts,
                                     const std::string& attachment, std::vector<std::string> eventFields);

// The web step's side of a submission: the send-progress window and the
// runtime's warnings.
class TTrackerDelivery : public TTrackerProgress {
public:
    virtual bool ProgressWindowShown() const = 0;
    virtual void CloseProgressWindow() = 0;
    // Recorded unchanged under WebTrakerError.
    virtual void Warning(const std::string& text) = 0;
    // An information box, task-modal and top-most.
    virtual void Inform(const std::string& text, const std::string& caption) = 0;
};

struct TTrackerOutcome {
    bool delivered = false;
    // The user has been told that the bug is closed; no other result message.
    bool suppressResultMessage = false;
};

// Files the report in the tracker of a web channel (4 Bugzilla, 5 FogBugz,
// 6 Mantis). A bug found closed counts as delivered.
TTrackerOutcome SubmitToTracker(int webDelivery, const TTrackerSubmission& submission,
                                const TFaultraModuleOptions& options, TTrackerDelivery& delivery);

}  // namespace faultra
