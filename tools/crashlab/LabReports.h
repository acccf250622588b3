#pragma once

namespace crashlab {

// Every exception the runtime takes on becomes one line on standard output,
// so that a person or a script sees what was reported: "report: CLASS:
// MESSAGE", or "handled report: ..." for an exception the lab caught. With
// `faultyEvent` the lab's custom data request handler raises an access
// violation, for the runtime to survive. Sending is announced too:
// "sending: e-mail" (or "web"), "send failed: e-mail: WARNING" for each
// failed attempt, of which the lab asks `sendRetries` to be repeated, and
// "sent: e-mail yes" (or "no").
void AnnounceReports(bool faultyEvent, unsigned sendRetries);

}  // namespace crashlab
