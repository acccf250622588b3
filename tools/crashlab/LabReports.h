#pragma once

namespace crashlab {

// Every exception the runtime takes on becomes one line on standard output,
// so that a person or a script sees what was reported: "report: CLASS:
// MESSAGE", or "handled report: ..." for an exception the lab caught. With
// `faultyEvent` the lab's custom data request handler raises an access
// violation, for the runtime to survive.
void AnnounceReports(bool faultyEvent);

// How many reports were announced so far.
unsigned ReportsSoFar();
// Called with every report, on the thread that handles it (null: none).
void SetReportObserver(void (*observer)());

}  // namespace crashlab
