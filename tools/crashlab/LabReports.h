#pragma once
#include <string>
#include <vector>

namespace crashlab {

// Every exception the runtime takes on becomes one line on standard output,
// so that a person or a script sees what was reported: "report: CLASS:
// MESSAGE", or "handled report: ..." for an exception the lab caught. With
// `faultyEvent` the lab's custom data request handler raises an access
// violation, for the runtime to survive. Sending is announced too:
// "sending: e-mail" (or "web"), "send failed: e-mail: WARNING" for each
// failed attempt, of which the lab asks `sendRetries` to be repeated, and
// "sent: e-mail yes" (or "no"). The lab's custom-web-fields handler adds
// `webFields` to what the web channel sends.
void AnnounceReports(bool faultyEvent, unsigned sendRetries, const std::vector<std::string>& webFields);

// How many reports were announced so far.
unsigned ReportsSoFar();
// Called with every report, on the thread that handles it (null: none).
void SetReportObserver(void (*observer)());

}  // namespace crashlab
