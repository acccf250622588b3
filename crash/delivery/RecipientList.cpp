/*
 * Splits a recipient text at commas and semicolons into trimmed, non-empty addresses.
 */
#include "crash/delivery/RecipientList.h"

#include "base/PlainText.h"

namespace faultra {

std::vector<std::string> SplitRecipients(const std::string& recipients) {
    std::vector<std::string> list;
    size_t start = 0;
    // "a; ;b," gives "a" and "b": the blank piece and the empty one after the last comma are
    // dropped.
    while (start <= recipients.size()) {
        size_t end = recipients.find_first_of(",;", start);
        if (end == std::string::npos) end = recipients.size();
        if (std::string recipient = base::Trimmed(recipients.substr(start, end - start)); !recipient.empty())
            list.push_back(std::move(recipient));
        start = end + 1;
    }
    return list;
}

}  // namespace faultra
