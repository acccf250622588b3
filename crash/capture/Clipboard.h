#pragma once
#include <string>

namespace faultra {

// Replaces the clipboard's content with the text; false when it is taken.
bool CopyTextToClipboard(const std::string& text);

}  // namespace faultra
