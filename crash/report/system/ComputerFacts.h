#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// The computer's items of the general part.
std::string ComputerName();
std::string TotalMemoryText();  // "2048 Mb"
std::string FreeMemoryText();
// Size and free space of the drive that holds the runtime's module, in
// "0.##" gigabytes with the locale's decimal separator; empty when unknown.
std::string TotalDiskText();
std::string FreeDiskText();
std::string SystemUpTime();
std::string ProcessorName();
std::string DisplayModeText();  // "1024 x 768, 32 bit"
std::string DisplayDpiText();

// "0.##" of a number with `decimalSeparator`: "1,5", "12", "0,01".
std::string GigabytesText(uint64_t bytes, const std::string& decimalSeparator);

}  // namespace faultra
