/*
 * Computes CRC-16/XMODEM with a 256-entry table built at compile time. Each table entry is the CRC
 * of one byte value placed in the top eight bits. The checksum then folds each input byte into the
 * top byte of the running value. Empty input returns 0.
 */
#include "crash/config/Crc16Xmodem.h"

#include <array>

namespace faultra {
namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        // Each step shifts left and XORs in the polynomial 0x1021 when bit 15 was set. Bits above
        // 16 are dropped by the cast that follows.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[byte] = static_cast<uint16_t>(crc);
    }
    return table;
}
constexpr auto kTable = MakeTable();

}  // namespace

uint16_t Crc16Xmodem(std::string_view bytes) {
    uint16_t crc = 0;
    for (const char c : bytes)
        crc = static_cast<uint16_t>(crc << 8) ^ kTable[(crc >> 8) ^ static_cast<unsigned char>(c)];
    return crc;
}

}  // namespace faultra
