/*
 * Appends little-endian integers, raw text and zero padding to a growing byte vector, and patches
 * 16- or 32-bit values in place once a later offset is known. The test writers put placeholders in
 * headers first and fill them in this way.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Little-endian output for the test writers.
struct ByteWriter {
    std::vector<uint8_t> bytes;

    size_t Size() const { return bytes.size(); }
    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    // Copies the characters only; no terminating zero is added.
    void Text(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void Bytes(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    void Zeros(size_t count) { bytes.resize(bytes.size() + count, 0); }
    // E.g. size 10 with alignment 4 adds (4 - 2) % 4 = 2 zeros, and an already aligned size adds
    // none.
    void AlignTo(size_t alignment) { Zeros((alignment - bytes.size() % alignment) % alignment); }
    // Overwrites existing bytes, so at + 4 must not exceed Size().
    void Put32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void Put16(size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
};

}  // namespace testsupport
