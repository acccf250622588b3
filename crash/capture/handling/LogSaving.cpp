/*
 * Runs the log save between the SavingLog and SavedLog action events, each raised on the faulting
 * thread. The SavingLog handler can veto the store by clearing execute. A store that throws sets a
 * LogError warning and raises the error event, whose handler may set retry to try again with a
 * cleared warning. Without SaveLog no event is raised and the result is false.
 */
#include "crash/capture/handling/LogSaving.h"

#include "crash/capture/Warnings.h"
#include "crash/capture/handling/FaultingThreadCallbacks.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

bool SaveReportToLog(const TFaultraExceptionRecord& record, const TFaultraModuleOptionsEx& options,
                     const std::string& report, const std::string& bugIdentifier, bool duplicate) {
    const bool saveLog = options.SaveLog();
    bool execute = true;
    if (saveLog)
        RunOnFaultingThread([&] { RaiseExceptionActionNotify(record, TFaultraLogAction::SavingLog, execute); });
    bool saved = true;
    bool retry = false;
    do {
        ClearWarning();
        saved = true;
        try {
            if (saveLog && execute) StoreInLog(options, report, bugIdentifier, duplicate);
        } catch (...) {
            Warning(TFaultraLogErrorCode::LogError, "Log");
            saved = false;
        }
        retry = false;
        if (saveLog && !saved)
            RunOnFaultingThread([&] { RaiseExceptionErrorNotify(record, TFaultraLogAction::SavingLog, retry); });
    } while (retry);
    if (saveLog) RunOnFaultingThread([&] { RaiseExceptionActionNotify(record, TFaultraLogAction::SavedLog, saved); });
    // A vetoed save or a duplicate report returns false even though saved stays true.
    return saveLog && execute && saved && !duplicate;
}

}  // namespace faultra
