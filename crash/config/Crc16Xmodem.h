#pragma once
#include <cstdint>
#include <string_view>

namespace faultra {

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final
// XOR. The bug identifier is this checksum, so its values must never change.
uint16_t Crc16Xmodem(std::string_view bytes);

}  // namespace faultra
