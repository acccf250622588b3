#pragma once
#include <string>

namespace faultra {

// The whole content of a file that exists and can be read; false otherwise.
bool ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace faultra
