#pragma once
#include <string>

namespace faultra {

// The message as reports and dialogs show it: line feeds, carriage returns
// and printable characters stay, every other character becomes a blank.
std::string CleanedMessage(const std::string& message);

}  // namespace faultra
