/*
 * Judges an address the user typed and writes it into the user e-mail item of a report text.
 */
#include "crash/dialogs/EmailAddress.h"

namespace faultra {

EmailAddressCheck CheckEmailAddress(const std::string& address) {
    if (address.empty()) return EmailAddressCheck::Empty;
    // Only the plain mistakes are caught: the mail server judges the rest.
    if (address.find('@') == std::string::npos || address.find('.') == std::string::npos)
        return EmailAddressCheck::Refused;
    return EmailAddressCheck::Accepted;
}

void ReplaceEmailItem(std::string& report, const std::string& address) {
    // The item is found at a line start, and its value starts after the first ": " from there:
    // "\r\n  3.3 Mail: old\r\n" becomes "\r\n  3.3 Mail: new\r\n".
    const size_t item = report.find("\r\n  3.3 ");
    if (item == std::string::npos) return;
    const size_t value = report.find(": ", item + 2);
    if (value == std::string::npos) return;
    const size_t end = report.find("\r\n", value);
    // Without a line end after it, the value runs to the end of the text.
    report.replace(value + 2, end == std::string::npos ? std::string::npos : end - value - 2, address);
}

}  // namespace faultra
