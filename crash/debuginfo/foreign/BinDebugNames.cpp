/*
 * Turns a name record of the binary debug data into a string, choosing its form by the first byte.
 * The forms are XOR-masked bytes, packed 6-bit codes behind an added "@", and plain packed codes.
 * Every form stops at 255 characters, at a zero byte or code, or at the end of the data.
 */
#include "BinDebugNames.h"

namespace faultra {

namespace {

constexpr size_t kLongestName = 255;
constexpr uint8_t kMaskedText = 1;
constexpr uint8_t kPackedWithAt = 2;
constexpr uint8_t kMask = 0xAA;

char PackedCharacter(unsigned code) {
    // Code 1 gives '0', 11 gives 'A', 37 gives 'a', 62 gives 'z' and 63 gives '_'; code 0 never
    // gets here, because the caller treats it as the end.
    if (code <= 10) return static_cast<char>('0' + code - 1);
    if (code <= 36) return static_cast<char>('A' + code - 11);
    if (code <= 62) return static_cast<char>('a' + code - 37);
    return '_';
}

// Codes follow each other least significant bit first across the bytes.
void AppendPacked(ByteView data, size_t at, std::string& name) {
    for (size_t bit = 0; name.size() < kLongestName; bit += 6) {
        uint8_t low = 0, high = 0;
        size_t shift = bit % 8;
        if (!data.U8(at + bit / 8, low)) return;
        // A code starting at bit shift 3 or more runs into the next byte: at bit 12 the shift is
        // 4, so bits 4-7 of byte 1 and bits 0-1 of byte 2 form the code.
        if (shift > 2 && !data.U8(at + bit / 8 + 1, high)) return;
        unsigned code = ((unsigned(high) << 8 | low) >> shift) & 63;
        if (code == 0) return;
        name.push_back(PackedCharacter(code));
    }
}

}  // namespace

std::string DecodeBinDebugName(ByteView data, size_t at) {
    std::string name;
    uint8_t first = 0;
    if (!data.U8(at, first)) return name;
    if (first == kMaskedText) {
        // 0xAA itself is stored unmasked, or it would read as the terminator.
        uint8_t stored = 0;
        for (size_t i = at + 1; name.size() < kLongestName && data.U8(i, stored) && stored != 0; ++i)
            name.push_back(static_cast<char>(stored == kMask ? stored : stored ^ kMask));
    } else if (first == kPackedWithAt) {
        name.push_back('@');
        AppendPacked(data, at + 1, name);
    } else {
        AppendPacked(data, at, name);
    }
    return name;
}

}  // namespace faultra
