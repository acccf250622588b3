/*
 * Appends big-endian 32-bit words and length-prefixed byte strings to one message buffer, padding
 * each string with zeros; 5 bytes gain 3.
 */
#include "sqlclient/XdrWriter.h"

namespace sqlclient {

XdrWriter& XdrWriter::word(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>(value >> shift);
    return *this;
}

XdrWriter& XdrWriter::buffer(std::string_view bytes) {
    word(static_cast<uint32_t>(bytes.size()));
    bytes_ += bytes;
    bytes_.append((4 - bytes.size() % 4) % 4, '\0');
    return *this;
}

}  // namespace sqlclient
