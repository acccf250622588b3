#pragma once
#include <string>

namespace faultra {

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string Base64Encode(const std::string& bytes);

}  // namespace faultra
