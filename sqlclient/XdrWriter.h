#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sqlclient {

// One outgoing message of the wire protocol: big-endian 32-bit words and
// length-prefixed byte strings padded to a multiple of four.
class XdrWriter {
public:
    XdrWriter& word(uint32_t value);
    XdrWriter& buffer(std::string_view bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace sqlclient
