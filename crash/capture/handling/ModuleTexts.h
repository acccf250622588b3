#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// How a module is named in reports and identifiers: its file name, the file
// description and the file version of its version information.
struct ModuleTexts {
    std::string fileName;
    std::string description;
    std::string version;  // four numbers joined by "."; empty without version information
};

ModuleTexts TextsOfModule(HMODULE module);

// "Mendora.exe - (Verificação de tabelas)", or the file name alone when
// there is no description.
std::string NameWithDescription(const ModuleTexts& texts);

}  // namespace faultra
