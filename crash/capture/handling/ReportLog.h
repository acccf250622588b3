#pragma once
#include <string>

namespace faultra {

class TFaultraModuleOptionsEx;

// The log of reports as the handling uses it, at the options' log path.
// Each call opens the log and closes it again, so that other programs and
// the user may change it between two exceptions; changes are made under the
// log's lock (LogUpdate.h).

// The log's path when the log exists; empty otherwise.
std::string ExistingLogPath(const TFaultraModuleOptionsEx& options);

// Whether the log holds a report with this bug identifier while the options
// skip duplicates.
bool IsLoggedDuplicate(const TFaultraModuleOptionsEx& options, const std::string& bugIdentifier);

// The same, and the logged report's count goes up by one for `report`.
bool CountLoggedDuplicate(const TFaultraModuleOptionsEx& options, const std::string& bugIdentifier,
                          const std::string& report);

// The "Version Number" of the log's last report; empty without one.
std::string LastLoggedVersion(const TFaultraModuleOptionsEx& options);

void DeleteLog(const TFaultraModuleOptionsEx& options);

// Adds the report (unless it is a duplicate) keeping at most `LogCapacity`
// reports, and writes the log. Raises the file error when it cannot be
// written.
void StoreInLog(const TFaultraModuleOptionsEx& options, const std::string& report, const std::string& bugIdentifier,
                bool duplicate);

// The report stored earlier as `stored` becomes `updated` in the log (the
// user's answers added to it); see ReplaceReportInLog.
void ReplaceInLog(const TFaultraModuleOptionsEx& options, const std::string& stored, const std::string& updated);

}  // namespace faultra
