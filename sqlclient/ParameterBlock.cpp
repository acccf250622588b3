/*
 * Builds a parameter block by appending tag, length and value bytes to one string. Each call
 * returns the block so calls chain, and integers and long values end up as ordinary text items.
 */
#include "sqlclient/ParameterBlock.h"

#include <stdexcept>

namespace sqlclient {

ParameterBlock& ParameterBlock::flag(uint8_t tag) {
    bytes_ += static_cast<char>(tag);
    return *this;
}

ParameterBlock& ParameterBlock::text(uint8_t tag, std::string_view value) {
    if (value.size() > 255) throw std::length_error("parameter value longer than 255 bytes");
    bytes_ += static_cast<char>(tag);
    bytes_ += static_cast<char>(value.size());
    bytes_ += value;
    return *this;
}

ParameterBlock& ParameterBlock::integer(uint8_t tag, int32_t value) {
    std::string little;
    // Low byte first: 0x01020304 is sent as 04 03 02 01, a four-byte item.
    for (int shift = 0; shift < 32; shift += 8) little += static_cast<char>(value >> shift);
    return text(tag, little);
}

ParameterBlock& ParameterBlock::chunked(uint8_t tag, std::string_view value) {
    constexpr size_t piece = 254;  // one byte of each item is its sequence number
    uint8_t sequence = 0;
    do {
        std::string item(1, static_cast<char>(sequence++));
        item += value.substr(0, piece);
        text(tag, item);
        // A 600-byte value gives items numbered 0, 1 and 2 holding 254, 254 and 92 bytes; an empty
        // value still yields one item that holds only its number.
        value.remove_prefix(std::min(piece, value.size()));
    } while (!value.empty());
    return *this;
}

}  // namespace sqlclient
