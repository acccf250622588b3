/*
 * Converts bytes to and from standard Base64 with '=' padding, treating each 3-byte group as a
 * 24-bit word of four 6-bit digits. Decoding looks each digit up in a 256-entry table built at
 * compile time and returns an empty string for any malformed text.
 */
#include "base/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Four characters per started group of three bytes: 4 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<uint8_t>(bytes[i + k]) : 0);
        // Positions past the real bytes become '=': the one byte "M" (0x4D) gives group 0x4D0000,
        // digits 19 and 16, so "TQ==".
        for (size_t k = 0; k < 4; ++k)
            text += k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 - padding);
    const size_t digits = text.size() - padding;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int8_t value = 0;
            if (i + k < digits) {
                value = kDecodeTable[static_cast<uint8_t>(text[i + k])];
                if (value == kNotInAlphabet) return {};
            }
            group = group << 6 | static_cast<uint32_t>(value);
        }
        // The digits left decide how many bytes come out: 2 real digits in the last group hold 12
        // bits, one byte; 3 hold 18 bits, two bytes.
        const size_t count = std::min<size_t>(3, (digits - i) * 6 / 8);
        for (size_t k = 0; k < count; ++k) bytes += static_cast<char>(group >> (16 - 8 * k));
    }
    return bytes;
}

}  // namespace base
