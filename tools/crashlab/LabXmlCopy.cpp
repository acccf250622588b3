/*
 * Finds the runtime's log through its live options and saves an XML copy of its reports to the
 * given path. It raises std::runtime_error when the runtime is inactive or when no log exists yet.
 */
#include "tools/crashlab/LabXmlCopy.h"

#include <stdexcept>

#include "crash/capture/StartUpFacts.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/config/LogFile.h"
#include "crash/config/ModuleOptionsEx.h"

namespace crashlab {

void WriteLogXmlCopy(const std::string& path) {
    const faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions();
    if (!options) throw std::runtime_error("the crash runtime is not active in this program");
    const std::string logPath = faultra::ExistingLogPath(*options);
    // The message names the log file the options would use, so the user sees where a log was
    // expected.
    if (logPath.empty()) throw std::runtime_error("the lab has no log yet (" + options->LogFileName("") + ")");
    const faultra::TLogFile log(logPath, true);
    log.SaveXmlCopy(path);
}

}  // namespace crashlab
