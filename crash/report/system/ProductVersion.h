#pragma once
#include <string>

namespace faultra {

// The product version of a file's version information as four numbers
// joined by "."; empty without version information.
std::string FileProductVersion(const std::string& path);

}  // namespace faultra
