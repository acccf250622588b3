/*
 * Saves the report of the exception being handled into the log. If ResetOnNewVersion is set and
 * the log's last report names another version, the log is deleted first. On success, loggedReport
 * keeps the exact text written; the showing step uses it later to replace that entry with the
 * updated report.
 */
#include <windows.h>

#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/LogSaving.h"
#include "crash/capture/handling/ModuleTexts.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

void SaveReport(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    InProgress(exception, Progress::Saving);
    // A log of an older version of the program starts again.
    if (HasBit(options.LogFlags(), ResetOnNewVersion)) {
        const std::string logged = LastLoggedVersion(options);
        // An empty logged version (no log or no reports) keeps the log; the running version comes
        // from the texts of the executable's module (handle of nullptr).
        if (!logged.empty() && logged != TextsOfModule(GetModuleHandleA(nullptr)).version) DeleteLog(options);
    }
    if (SaveReportToLog(exception.record, options, exception.reportText, exception.bugIdentifier, exception.duplicate))
        exception.loggedReport = exception.reportText;
}

}  // namespace faultra
