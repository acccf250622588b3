#pragma once
#include <string>

namespace faultra {

// Replaces each "%NAME%" (letters, digits, "_") with the variable's value;
// an empty variable named date, time or cd gives the current date, time or
// folder, any other gives nothing. A "%" that opens no reference stays.
std::string ExpandEnvironmentReferences(const std::string& text);

}  // namespace faultra
