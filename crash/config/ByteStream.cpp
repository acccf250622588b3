/*
 * Provides a little-endian writer and a bounds-checked reader. Multi-byte values are built from or
 * split into single bytes, low byte first. Every read goes through Need, which throws EReadError
 * before the position moves.
 */
#include "crash/config/ByteStream.h"

namespace faultra {

RTL_DEFINE_CLASS_INFO(EReadError, rtl::Exception);

void ByteWriter::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
}

void ByteReader::Need(size_t count) const {
    // Comparing count with the remaining size, rather than adding count to position_, keeps a huge
    // count from wrapping the sum.
    if (count > size_ - position_) throw EReadError("Stored data ends before its last field.");
}

uint8_t ByteReader::U8() {
    Need(1);
    return data_[position_++];
}

uint16_t ByteReader::U16() {
    // The low byte is read in its own statement because the order of two U8 calls inside one
    // expression is unspecified, and they could otherwise swap.
    uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t ByteReader::U32() {
    // The low half is read in its own statement so that it is taken first, for the same reason as
    // in U16.
    uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

std::string ByteReader::Bytes(size_t count) {
    Need(count);
    std::string bytes(reinterpret_cast<const char*>(data_ + position_), count);
    position_ += count;
    return bytes;
}

void ByteReader::Skip(size_t count) {
    Need(count);
    position_ += count;
}

}  // namespace faultra
