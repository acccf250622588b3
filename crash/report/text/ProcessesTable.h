#pragma once
#include <string>

#include "crash/config/ModuleOptions.h"
#include "crash/report/system/ProcessesList.h"

namespace faultra {

// The processes table, one row per record; only its title and short rule
// when the options switch the modules sections off.
std::string ProcessesTable(const TFaultraProcessesList& processes, const TFaultraModuleOptions& options);

}  // namespace faultra
