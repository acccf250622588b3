#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sqlclient {

// Tagged items with a one-byte length, as in the attach, transaction and
// user-identification blocks; integers inside are little-endian.
class ParameterBlock {
public:
    ParameterBlock() = default;
    explicit ParameterBlock(uint8_t version) : bytes_(1, static_cast<char>(version)) {}

    ParameterBlock& flag(uint8_t tag);
    // Throws std::length_error beyond 255 bytes: the length would wrap.
    ParameterBlock& text(uint8_t tag, std::string_view value);
    ParameterBlock& integer(uint8_t tag, int32_t value);
    // A value longer than one item allows, in numbered pieces of the same tag.
    ParameterBlock& chunked(uint8_t tag, std::string_view value);

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace sqlclient
