#pragma once
#include <string>

#include "crash/capture/handling/HandlingFlow.h"

namespace faultra {

struct ReportText;

// The line that marks a report whose handling a fault cut short.
std::string FailedStepLine(HandlingStep step);

// The report with that line at the end of its general part.
std::string MarkedReport(const ReportText& report, HandlingStep failed);

// What is left to store when even the report could not be composed: the
// exception's class, message, address and module, the raw addresses of the
// faulting thread's call stack, and the step that failed.
std::string MinimalReport(const ExceptionBeingHandled& exception, HandlingStep failed);

// Stores the report as far as it was built (the minimal report without
// one) in the log, when the options keep a log; a report stored already is
// replaced by it. Faults here are swallowed:
// nothing more can be done for this exception.
void StoreAfterFault(const ExceptionBeingHandled& exception, HandlingStep failed);

}  // namespace faultra
