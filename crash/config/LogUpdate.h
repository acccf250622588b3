#pragma once
#include <string>
#include <string_view>

#include "crash/config/ModuleOptions.h"

namespace faultra {

// The changes the handling makes to a log, each one read, decided and
// written while the log's lock (TLogLock) keeps other processes out, so that
// processes failing at the same moment neither lose reports nor count one
// error in two entries. A process that waits longer than this for the log
// leaves its report beside it (PendingReports.h); the next store takes such
// reports in.
constexpr unsigned long kLogWaitMilliseconds = 5000;

// Whether the log holds a report of the same error (item "2.7") while
// `options` skip duplicates; when it does, its count goes up by one. When
// the log cannot be had in time, it is only read, and the report of a
// duplicate is left beside the log, to be counted by the next store.
bool CountRepeatInLog(const std::string& logPath, const std::string& report, std::string_view exceptionId,
                      const TFaultraModuleOptions& options);

// Takes in the reports left beside the log, then the report of the error
// `exceptionId`: counted in the entry of that error when the log holds one and `options` skip duplicates
// (another process may have stored it since it was looked for), else added
// keeping at most `capacity` reports (-1: no limit). Raises the file error
// when the log or the report left beside it cannot be written.
void StoreReportInLog(const std::string& logPath, const std::string& report, const std::string& exceptionId,
                      int capacity, const TFaultraModuleOptions& options);

// The report stored earlier as `stored` (taken in from beside the log if it
// waits there) becomes `updated`. False when the log cannot be had in time
// or no longer holds it: the stored report then stays as it was. Raises the
// file error when the log cannot be written.
bool ReplaceReportInLog(const std::string& logPath, const std::string& stored, const std::string& updated,
                        const TFaultraModuleOptions& options);

// Deletes the log (the reports left beside it stay for the new one).
void DeleteLogFile(const std::string& logPath);

}  // namespace faultra
