#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// Registry values the report reads; a missing key or value, or one of
// another type, gives an empty text or 0. Key paths have no leading "\".
std::string RegistryText(HKEY root, const std::string& key, const std::string& name);
uint32_t RegistryNumber(HKEY root, const std::string& key, const std::string& name);
std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& key);

}  // namespace faultra
