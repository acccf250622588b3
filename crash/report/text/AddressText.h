#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// An address as reports write it: 8 hexadecimal digits in capitals.
std::string AddressHex(uint32_t address);

}  // namespace faultra
