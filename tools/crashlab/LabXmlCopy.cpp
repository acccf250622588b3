#include "tools/crashlab/LabXmlCopy.h"

#include <windows.h>

#include <stdexcept>

#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/config/LogFile.h"
#include "crash/config/ModuleOptionsEx.h"

namespace crashlab {

void WriteLogXmlCopy(const std::string& path) {
    const faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions();
    if (!options) throw std::runtime_error("the crash runtime is not active in this program");
    const std::string logPath = options->LogFileName("");
    if (logPath.empty() || GetFileAttributesA(logPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error("the lab has no log yet (" + logPath + ")");
    const faultra::TLogFile log(logPath, true);
    log.SaveXmlCopy(path);
}

}  // namespace crashlab
