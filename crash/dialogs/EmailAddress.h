#pragma once
#include <string>

namespace faultra {

// What the dialogs make of an e-mail address the user typed (trimmed).
enum class EmailAddressCheck { Empty, Accepted, Refused };
EmailAddressCheck CheckEmailAddress(const std::string& address);

// Puts `address` in place of the value of a report text's user e-mail item
// (the first "  3.3 " line); a text without that item stays as it is.
void ReplaceEmailItem(std::string& report, const std::string& address);

}  // namespace faultra
