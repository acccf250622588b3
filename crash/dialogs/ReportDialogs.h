#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Shows the dialog of the kind in `choices.dialog`, again while a program
// handler refuses the termination the user chose; answers the kind to show
// next (the compact dialog's link asks for the detailed one, which then
// opens showing its details: `again`). A dialog that cannot reach the
// screen gives way to a message box and raises: none is tried again in
// this process.
DialogKind ShowReportDialog(ExceptionBeingHandled& exception, bool again);

// From now on this process shows no report dialog and no message box of
// the handling, whatever options, filters or other modules ask for: nobody
// is there to answer them (an unattended run).
void ForbidReportDialogs();

// No dialog failed to show in this process, none is forbidden.
bool ReportDialogsAllowed();

// Makes the dialogs the body of the handling's show step.
void InstallReportDialogs();

}  // namespace faultra
