#pragma once

namespace crashlab {

// Every exception the runtime takes on becomes one line on standard output,
// so that a person or a script sees what was reported: "report: CLASS:
// MESSAGE", or "handled report: ..." for an exception the lab caught.
void AnnounceReports();

}  // namespace crashlab
