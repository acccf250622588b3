#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// The whole file, or nothing when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// `path` with the extension of its last component replaced by `extension`
// (which includes the dot), or appended when it has none.
std::string WithExtension(const std::string& path, const std::string& extension);

}  // namespace faultra
