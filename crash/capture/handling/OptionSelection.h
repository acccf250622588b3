#pragma once
#include <windows.h>

#include <memory>

namespace faultra {

class TFaultraModuleOptionsEx;

// The options in force for an exception: those of the module that raised it
// when its module data carry options, else the calling module's, else the
// other one of the program and this runtime's module; the program's own
// instead when the chosen options ask for the main module's rule. The copy
// is named after the chosen module.
std::unique_ptr<TFaultraModuleOptionsEx> SelectOptions(const void* raiseAddress, HMODULE callingModule);

}  // namespace faultra
