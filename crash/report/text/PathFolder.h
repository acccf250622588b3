#pragma once
#include <string>
#include <string_view>

namespace faultra {

// The folder of a path as the report tables show it: without the trailing
// "\" unless a ":" stands before it, without a leading "\??\".
std::string PathFolder(std::string_view path);

}  // namespace faultra
