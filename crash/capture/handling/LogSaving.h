#pragma once
#include <string>

namespace faultra {

class TFaultraModuleOptionsEx;
struct TFaultraExceptionRecord;

// Stores the report in the log file, between the action events 2 and 3; a
// failed save is offered to the error event, whose handler may have it
// tried again. True when the log holds the report now as it was given.
bool SaveReportToLog(const TFaultraExceptionRecord& record, const TFaultraModuleOptionsEx& options,
                     const std::string& report, const std::string& bugIdentifier, bool duplicate);

}  // namespace faultra
