#pragma once
#include <string>
#include <string_view>

namespace faultra {

// Form-field encoding: ASCII letters and digits stay, every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);

}  // namespace faultra
