#pragma once
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/report/system/ProcessesList.h"

namespace faultra {

// The processes table, one row per record; only its title and short rule
// when the options switch the modules sections off.
std::string ProcessesTable(const TFaultraProcessesList& processes, const TFaultraModuleOptions& options);

// One process's cells: id, file name, description, version, memory,
// priority, threads, folder.
std::vector<std::string> ProcessCells(const TFaultraProcessInfo& process);

}  // namespace faultra
