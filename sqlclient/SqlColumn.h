#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace sqlclient {

// SQL data types as the server describes them (the low bit, "may be null",
// is cleared).
enum SqlType : int16_t {
    SQL_VARYING = 448,
    SQL_TEXT = 452,
    SQL_DOUBLE = 480,
    SQL_FLOAT = 482,
    SQL_LONG = 496,
    SQL_SHORT = 500,
    SQL_TIMESTAMP = 510,
    SQL_BLOB = 520,
    SQL_ARRAY = 540,
    SQL_TYPE_TIME = 560,
    SQL_TYPE_DATE = 570,
    SQL_INT64 = 580,
    SQL_BOOLEAN = 32764,
    SQL_NULL = 32766,
};

struct SqlColumn {
    int16_t type = 0;
    bool nullable = false;
    int16_t subType = 0;
    int16_t scale = 0;
    int16_t length = 0;  // bytes, for CHAR and VARCHAR after the character set
    std::string field;
    std::string relation;
    std::string owner;
    std::string alias;   // the name a query gives the column
};

// One column value as the wire carries it: XDR bytes, or none for NULL.
using SqlRawValue = std::optional<std::string>;

// The value as text: CHAR with its padding, VARCHAR as stored, numbers with
// their scale, dates as YYYY-MM-DD, times as HH:MM:SS.ssss; NULL as "".
// Throws ESQLError for blobs and arrays, which this client does not read.
std::string SqlValueText(const SqlColumn& column, const SqlRawValue& value);

}  // namespace sqlclient
