/*
 * Defines ESQLError's class record, chained to rtl::Exception's, along with its constructor and
 * the search of its error codes.
 */
#include "sqlclient/SqlError.h"

#include <algorithm>

namespace sqlclient {

const rtl::ClassInfo ESQLError::Class = {&ESQLError::Class, "ESQLError", &rtl::Exception::Class,
                                         sizeof(ESQLError)};

ESQLError::ESQLError(std::vector<int32_t> codes, std::string text)
    : rtl::Exception(&Class, std::move(text)), codes_(std::move(codes)) {}

bool ESQLError::has(int32_t code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

}  // namespace sqlclient
