#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// How a module is named to other programs (the environment variables): its
// file name, the file description and the file version of its version
// information.
struct ModuleTexts {
    std::string fileName;
    std::string description;
    std::string version;  // four numbers joined by "."; empty without version information
};

ModuleTexts TextsOfModule(HMODULE module);

}  // namespace faultra
