#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/LittleEndian.h"

namespace faultra {

// Bounded little-endian reads over data that arrives from outside (debug files,
// loaded images): every read is checked against the view, never trusted.
struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // 64-bit positions: sums of 32-bit fields read from the data cannot wrap.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }

    bool U8(uint64_t offset, uint8_t& out) const {
        if (!Has(offset, 1)) return false;
        out = data[offset];
        return true;
    }
    bool U16(uint64_t offset, uint16_t& out) const {
        if (!Has(offset, 2)) return false;
        out = base::ReadLE16(data + offset);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& out) const {
        if (!Has(offset, 4)) return false;
        out = base::ReadLE32(data + offset);
        return true;
    }
    // The part [offset, offset + count), or an empty view when it does not fit.
    ByteView Sub(uint64_t offset, uint64_t count) const {
        if (!Has(offset, count)) return {};
        return {data + offset, static_cast<size_t>(count)};
    }
    bool Matches(uint64_t offset, std::string_view text) const {
        if (!Has(offset, text.size())) return false;
        return std::string_view(reinterpret_cast<const char*>(data + offset), text.size()) == text;
    }
};

}  // namespace faultra
