#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/Exceptions.h"

namespace faultra {

// Stored data that ends early or holds an impossible value.
RTL_EXCEPTION_CLASS(EReadError, rtl::Exception);

// Little-endian writer over a growing byte buffer.
class ByteWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void Bytes(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    void Bytes(const std::string& data) { bytes_ += data; }

    const std::string& Data() const { return bytes_; }

private:
    std::string bytes_;
};

// Little-endian reader over bytes it does not own; reading past the end
// raises EReadError instead of touching foreign memory.
class ByteReader {
public:
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit ByteReader(const std::string& data) : ByteReader(data.data(), data.size()) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    std::string Bytes(size_t count);
    void Skip(size_t count);

    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }
    const uint8_t* Current() const { return data_ + position_; }

private:
    void Need(size_t count) const;

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace faultra
