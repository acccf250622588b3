#pragma once
#include <string>
#include <vector>

namespace faultra {

// The modules whose import tables the runtime patches: the one that holds
// the run-time library (a program built with run-time packages would add
// the packages' names here).
std::vector<std::string> LibraryModules();

}  // namespace faultra
