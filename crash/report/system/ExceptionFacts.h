#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace faultra {

// The exception's items of the general part that need only the address and
// the operating system's record.

// 8 hexadecimal digits; empty for 0.
std::string AddressText(uint32_t address);
// "file.dll - (description)" of the module holding the address; empty
// outside every module.
std::string ModuleNameOfAddress(uint32_t address);
std::string ModuleVersionOfAddress(uint32_t address);

// The message of an exception object, rebuilt from a readable access
// violation record with the faulting module's name, and ending in ".".
std::string ExceptionMessage(const std::string& objectMessage, const EXCEPTION_RECORD* record);

}  // namespace faultra
