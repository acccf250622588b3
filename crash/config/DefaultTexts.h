#pragma once
#include <array>
#include <string>

namespace faultra {

constexpr int TextCount = 158;
using TextSet = std::array<std::string, TextCount>;

// The English texts every module starts with.
const TextSet& DefaultTexts();

// The page shown by web-server programs; the report replaces <%HTML_TAG%>.
const std::string& DefaultHtmlTemplate();

}  // namespace faultra
