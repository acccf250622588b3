#pragma once
#include <string>
#include <vector>

namespace faultra {

// The recipients of a text separated by "," or ";": each trimmed, empty
// pieces dropped, in the text's order.
std::vector<std::string> SplitRecipients(const std::string& recipients);

}  // namespace faultra
