#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sqlclient/SqlColumn.h"

namespace sqlclient {

class WireChannel;

// The message format (BLR) in which the server is to send rows of these
// columns, each value followed by its null indicator.
std::string RowMessageFormat(const std::vector<SqlColumn>& columns);

// Reads one row off the wire: on protocol 13 and later a null bitmap and the
// values that are not null, before that every value and its null indicator.
std::vector<SqlRawValue> ReadRow(WireChannel& channel, const std::vector<SqlColumn>& columns,
                                 uint32_t protocol);

}  // namespace sqlclient
