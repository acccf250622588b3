#pragma once
#include <string>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {

// The modules table, one row per record in list order; only its title and
// short rule when the options switch the modules sections off.
std::string ModulesTable(const TFaultraModulesList& modules, const TFaultraModuleOptions& options);

}  // namespace faultra
