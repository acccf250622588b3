/*
 * Encodes bytes as Base64: each group of three input bytes becomes four alphabet characters, and a
 * short final group is padded with "=".
 */
#include "crash/config/Base64.h"

#include <cstdint>

namespace faultra {

std::string Base64Encode(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        // Only the last group can be short. For the single byte "M", count is 1, so characters 0
        // and 1 come from the alphabet and characters 2 and 3 are "=", giving "TQ==".
        const size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
        uint32_t group = 0;
        for (size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < count ? static_cast<uint8_t>(bytes[at + i]) : 0);
        for (size_t i = 0; i < 4; ++i) text += i <= count ? alphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return text;
}

}  // namespace faultra
