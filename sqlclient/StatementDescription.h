#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sqlclient/SqlColumn.h"

namespace sqlclient {

enum StatementType : int32_t {
    kStatementSelect = 1,
    kStatementSelectForUpdate = 12,
};

struct StatementDescription {
    int32_t type = 0;
    std::vector<SqlColumn> columns;
};

// The information items that describe a statement's result columns, from
// the 1-based column startColumn on (1: everything, with the statement type).
std::string DescribeItems(uint16_t startColumn);

// Adds one information answer to the description. Returns the 1-based column
// to ask again from when the answer was cut short, 0 when it is complete.
// Throws ESQLError for a malformed answer.
uint16_t ParseDescription(const std::string& info, StatementDescription& description);

}  // namespace sqlclient
