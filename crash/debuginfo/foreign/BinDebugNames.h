#pragma once
#include <cstddef>
#include <string>

#include "ByteView.h"

namespace faultra {

// A name as the binary debug format stores it at `at`: a text masked with
// 0xAA (first byte 1), an "@" name in packed form (first byte 2) or a packed
// name of 6-bit codes. At most 255 characters; data ending early ends the name.
std::string DecodeBinDebugName(ByteView data, size_t at);

}  // namespace faultra
