#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/LittleEndian.h"

namespace engine::paradox {

// Header words are little-endian.
using base::ReadLE16;
using base::ReadLE32;
using base::WriteLE16;
using base::WriteLE32;

// Record integers: big-endian with the sign bit flipped, so that blank (all
// zero) sorts first and raw bytes sort like the values.
inline int64_t ReadRecordInt(const uint8_t* p, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    const uint64_t sign = uint64_t(1) << (8 * width - 1);
    v ^= sign;
    return int64_t(v ^ sign) - int64_t(sign);
}
inline int32_t ReadRecordInt32(const uint8_t* p) {
    return int32_t(((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]) ^ 0x80000000u);
}
inline void WriteRecordInt(uint8_t* p, size_t width, int64_t value) {
    uint64_t v = uint64_t(value) ^ (uint64_t(1) << (8 * width - 1));
    for (size_t i = width; i-- > 0;) {
        p[i] = uint8_t(v);
        v >>= 8;
    }
}

// Words as they are in memory, read as big-endian numbers: compared, they
// order like their bytes.
inline uint64_t BigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}
inline uint32_t BigEndian32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

// memcmp's sign, inline and a word at a time: keys are a few bytes, and a
// library call per record costs more than the comparison.
inline int CompareBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = BigEndian64(a + i), y = BigEndian64(b + i);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i + 4 <= n) {
        const uint32_t x = BigEndian32(a + i), y = BigEndian32(b + i);
        if (x != y) return x < y ? -1 : 1;
        i += 4;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

inline bool AllZero(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word) return false;
    }
    for (; i < n; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace engine::paradox
