#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// The module instance holding `address`: the allocation base of its region
// when the region is committed, else 0.
uint32_t ModuleInstanceOf(uintptr_t address);

// The module's file path as reports show it: native prefixes dropped, short
// (8.3) components expanded. Empty when no module is loaded at `instance`,
// which makes the instance invalid.
std::string ModuleFilePath(uint32_t instance);

// A native path such as "\??\C:\x.dll" keeps only the part from its drive
// letter on; other paths stay as they are.
std::string WithoutNativePrefix(const std::string& path);

}  // namespace faultra
