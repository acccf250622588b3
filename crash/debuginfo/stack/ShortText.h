#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace faultra {

#pragma pack(push, 1)
// A text of at most N single-byte characters stored in place: a length byte
// and the characters, as fixed-layout records carry their texts.
template <size_t N>
struct ShortText {
    static_assert(N <= 255, "the length is one byte");

    uint8_t length;
    char chars[N];

    // Longer texts are cut to N characters.
    void assign(std::string_view text) {
        length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
        std::memcpy(chars, text.data(), length);
    }
    std::string str() const { return std::string(chars, length); }
    std::string_view view() const { return std::string_view(chars, length); }
    bool empty() const { return length == 0; }
};
#pragma pack(pop)

}  // namespace faultra
