/*
 * Declares the FogBugz variant of the tracker report, whose Run drives login, search, and bug
 * creation or update.
 */
#pragma once
#include "crash/delivery/web/TrackerReport.h"

namespace faultra {

class THTTPFogBugzSendReport : public THTTPSendReport {
public:
    using THTTPSendReport::THTTPSendReport;

protected:
    TTrackerResult Run(THTTPConnectionBase& connection, const TTrackerSubmission& submission) override;
};

}  // namespace faultra
