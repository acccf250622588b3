/*
 * Wraps the report log for the handling steps. Each function takes the log path from the options
 * and does nothing when that path is empty. The reading functions open a TLogFile for that one
 * call and skip a file that does not exist. Storing, replacing and deleting pass the path to the
 * log routines. The calls do not depend on each other, so callers choose their order; SaveStep
 * deletes an outdated log before storing.
 */
#include "crash/capture/handling/ReportLog.h"

#include <windows.h>

#include "crash/config/DuplicateErrors.h"
#include "crash/config/LogFile.h"
#include "crash/config/LogUpdate.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {
namespace {

// Item key that LastLoggedVersion passes to GetValue to read the last report's version.
constexpr const char* kVersionNumberItem = "1.3";

std::string LogPath(const TFaultraModuleOptionsEx& options) { return options.LogFileName(""); }

}  // namespace

std::string ExistingLogPath(const TFaultraModuleOptionsEx& options) {
    const std::string path = LogPath(options);
    // A path whose file the system cannot query counts as no log, so none of the readers below
    // opens a file that is missing.
    return path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : path;
}

bool IsLoggedDuplicate(const TFaultraModuleOptionsEx& options, const std::string& bugIdentifier) {
    // Without the SkipDuplicates bit, every report counts as new, and the log is never opened.
    if (!HasBit(options.LogFlags(), SkipDuplicates)) return false;
    const std::string path = ExistingLogPath(options);
    if (path.empty()) return false;
    TLogFile log(path, true);
    return IsDuplicateError(log, bugIdentifier, false, options);
}

bool CountLoggedDuplicate(const TFaultraModuleOptionsEx& options, const std::string& bugIdentifier,
                          const std::string& report) {
    const std::string path = ExistingLogPath(options);
    return !path.empty() && CountRepeatInLog(path, report, bugIdentifier, options);
}

std::string LastLoggedVersion(const TFaultraModuleOptionsEx& options) {
    const std::string path = ExistingLogPath(options);
    if (path.empty()) return {};
    TLogFile log(path, true);
    // Reports are indexed from zero, so the last one is ReportCount() - 1; an empty log returns
    // empty before asking for index -1.
    return log.ReportCount() == 0 ? std::string() : log.GetValue(kVersionNumberItem, log.ReportCount() - 1);
}

void DeleteLog(const TFaultraModuleOptionsEx& options) {
    const std::string path = LogPath(options);
    if (!path.empty()) DeleteLogFile(path);
}

void StoreInLog(const TFaultraModuleOptionsEx& options, const std::string& report, const std::string& bugIdentifier,
                bool duplicate) {
    if (duplicate) return;  // its count went up when it was found
    const std::string path = LogPath(options);
    // Uses LogPath rather than ExistingLogPath, so a log that does not exist yet does not stop the
    // store, unlike the readers above.
    if (!path.empty()) StoreReportInLog(path, report, bugIdentifier, static_cast<int>(options.LogCapacity()), options);
}

void ReplaceInLog(const TFaultraModuleOptionsEx& options, const std::string& stored, const std::string& updated) {
    const std::string path = LogPath(options);
    // Equal texts skip the rewrite, so a report the user added nothing to leaves the log file as
    // it was.
    if (!path.empty() && stored != updated) ReplaceReportInLog(path, stored, updated, options);
}

}  // namespace faultra
