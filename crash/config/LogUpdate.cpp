/*
 * Runs each change to a shared log under TLogLock: the log is opened, reports that other processes
 * left beside it are taken in, the change is applied, the log is written, and only then are the
 * files taken in deleted. When the lock is not had in time, a store leaves its report beside the
 * log, a replace gives up, and the duplicate check only reads.
 */
#include "crash/config/LogUpdate.h"

#include <windows.h>

#include <vector>

#include "crash/config/DuplicateErrors.h"
#include "crash/config/FileAccess.h"
#include "crash/config/LogFile.h"
#include "crash/config/LogLock.h"
#include "crash/config/LogText.h"
#include "crash/config/PendingReports.h"

namespace faultra {
namespace {

void TakeIn(TLogFile& log, const std::string& report, std::string_view exceptionId, int capacity,
            const TFaultraModuleOptions& options) {
    // A report with no exception id is always added; otherwise IsDuplicateError is asked with
    // true, counting a duplicate instead of adding it.
    if (exceptionId.empty() || !IsDuplicateError(log, exceptionId, true, options)) log.AddReport(report, capacity);
}

// Takes in the reports other processes left beside the log; gives their
// files, to be deleted once the log holding them is written.
std::vector<std::string> TakeInPending(TLogFile& log, int capacity, const TFaultraModuleOptions& options) {
    std::vector<std::string> files;
    // A log whose path failed the check has no pending files to look for.
    if (log.path().empty()) return files;
    for (const PendingReport& pending : PendingReports(log.path())) {
        for (const std::string& report : SplitLogText(ReadWholeFile(pending.file)))
            TakeIn(log, report, pending.exceptionId, capacity, options);
        files.push_back(pending.file);
    }
    return files;
}

void DeleteFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) DeleteFileA(file.c_str());
}

}  // namespace

bool CountRepeatInLog(const std::string& logPath, const std::string& report, std::string_view exceptionId,
                      const TFaultraModuleOptions& options) {
    if (!HasBit(options.LogFlags(), SkipDuplicates)) return false;
    const TLogLock lock(logPath, kLogWaitMilliseconds);
    if (!lock.held()) {
        // Opened read-only and asked not to count, since another process holds the log.
        TLogFile log(logPath, true);
        const bool duplicate = IsDuplicateError(log, exceptionId, false, options);
        if (duplicate) LeaveReportBesideLog(logPath, report, std::string(exceptionId));
        return duplicate;
    }
    TLogFile log(logPath, false);
    if (!IsDuplicateError(log, exceptionId, true, options)) return false;
    // No limit, so taking in pending reports never drops an entry.
    const std::vector<std::string> taken = TakeInPending(log, -1, options);
    if (!taken.empty()) log.Flush();
    // Deleted only after Flush, which raises on failure, so the reports of a log that was not
    // written stay on disk for the next store.
    DeleteFiles(taken);
    return true;
}

void StoreReportInLog(const std::string& logPath, const std::string& report, const std::string& exceptionId,
                      int capacity, const TFaultraModuleOptions& options) {
    const TLogLock lock(logPath, kLogWaitMilliseconds);
    if (!lock.held()) return LeaveReportBesideLog(logPath, report, exceptionId);
    TLogFile log(logPath, false);
    const std::vector<std::string> taken = TakeInPending(log, capacity, options);
    // Pending reports go in first, so they stay older than this one when the capacity removes the
    // oldest.
    TakeIn(log, report, exceptionId, capacity, options);
    log.Flush();
    DeleteFiles(taken);
}

bool ReplaceReportInLog(const std::string& logPath, const std::string& stored, const std::string& updated,
                        const TFaultraModuleOptions& options) {
    const TLogLock lock(logPath, kLogWaitMilliseconds);
    if (!lock.held()) return false;
    TLogFile log(logPath, false);
    const std::vector<std::string> taken = TakeInPending(log, -1, options);
    const bool replaced = log.ReplaceReport(stored, updated);
    if (replaced || !taken.empty()) log.Flush();
    DeleteFiles(taken);
    return replaced;
}

void DeleteLogFile(const std::string& logPath) {
    const TLogLock lock(logPath, kLogWaitMilliseconds);
    // The wait only delays the delete: it goes ahead whether or not the lock was had.
    DeleteFileA(logPath.c_str());
}

}  // namespace faultra
