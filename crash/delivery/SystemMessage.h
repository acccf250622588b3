#pragma once
#include <string>

namespace faultra {

// The system's text for an error code, without its line break; "error N"
// when the system has none.
std::string SystemMessage(int code);

}  // namespace faultra
