#pragma once
#include <string>

namespace faultra {

// The last page the program itself produced, kept for this process.
void KeepLastWebPage(const std::string& page);
std::string KeptLastWebPage();

}  // namespace faultra
