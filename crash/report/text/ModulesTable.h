#pragma once
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {

// The modules table, one row per record in list order; only its title and
// short rule when the options switch the modules sections off.
std::string ModulesTable(const TFaultraModulesList& modules, const TFaultraModuleOptions& options);

// One module's cells: handle (8 hex digits), file name, description,
// version, size, last change, folder.
std::vector<std::string> ModuleCells(const TFaultraModuleInfo& module);

}  // namespace faultra
