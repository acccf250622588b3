#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace base {

using Md5Digest = std::array<uint8_t, 16>;

// MD5 (RFC 1321) of the bytes, computed by libgcrypt.
Md5Digest Md5(std::string_view bytes);

}  // namespace base
