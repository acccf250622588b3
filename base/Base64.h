#pragma once
#include <string>
#include <string_view>

namespace base {

// Standard alphabet with "=" padding, on one line.
std::string EncodeBase64(std::string_view bytes);

// The bytes of a Base64 text; nothing when the length is not a non-zero
// multiple of 4 or the text holds anything but the alphabet and final padding.
std::string DecodeBase64(std::string_view text);

}  // namespace base
