/*
 * Converts a column's raw XDR bytes into display text. The bytes are first read as a big-endian
 * unsigned integer; the column type then reinterprets that as a signed scaled number, an IEEE
 * float or double, a day count or a count of ten-thousandths of a second. NULL reads as the empty
 * string and text columns are returned unchanged.
 */
#include "sqlclient/SqlColumn.h"

#include <cstdio>
#include <cstring>

#include "sqlclient/SqlError.h"

namespace sqlclient {
namespace {

uint64_t BigEndian(const std::string& bytes) {
    uint64_t value = 0;
    // Up to 8 bytes fit: 00 00 01 02 gives 258.
    for (unsigned char byte : bytes) value = value << 8 | byte;
    return value;
}

std::string ScaledText(int64_t value, int scale) {
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 exact, where -value would
    // overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (scale < 0) {
        size_t places = static_cast<size_t>(-scale);
        // Scale -2 on 5 pads to "005" and gives "0.05"; scale -2 on 1234 gives "12.34"; scale 2 on
        // 7 gives "700".
        if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
        digits.insert(digits.size() - places, ".");
    } else {
        digits.append(static_cast<size_t>(scale), '0');
    }
    return negative ? "-" + digits : digits;
}

// Days since 17 November 1858 (the modified Julian day), as a Gregorian date.
std::string DateText(int32_t days) {
    // Shifts the modified Julian day onto the integer day count the conversion below works from;
    // day 0 comes out as 1858-11-17.
    int64_t a = static_cast<int64_t>(days) + 2400001 + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t d = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * d / 4;
    int64_t m = (5 * e + 2) / 153;
    int64_t day = e - (153 * m + 2) / 5 + 1;
    int64_t month = m + 3 - 12 * (m / 10);
    int64_t year = 100 * b + d - 4800 + m / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return text;
}

// Ten-thousandths of a second since midnight.
std::string TimeText(uint32_t units) {
    char text[32];
    // 36,000,000 units make an hour, 600,000 a minute and 10,000 a second: 452967890 prints
    // 12:34:56.7890.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%04u", units / 36000000u, units / 600000u % 60,
                  units / 10000u % 60, units % 10000u);
    return text;
}

}  // namespace

std::string SqlValueText(const SqlColumn& column, const SqlRawValue& value) {
    if (!value) return "";
    const std::string& bytes = *value;
    switch (column.type) {
        case SQL_TEXT:
        case SQL_VARYING:
            return bytes;
        case SQL_SHORT:
        case SQL_LONG:
            // The cast to int32_t restores the sign of a four-byte value, so FF FF FF FE reads as
            // -2.
            return ScaledText(static_cast<int32_t>(BigEndian(bytes)), column.scale);
        case SQL_INT64:
            return ScaledText(static_cast<int64_t>(BigEndian(bytes)), column.scale);
        case SQL_FLOAT: {
            uint32_t bits = static_cast<uint32_t>(BigEndian(bytes));
            float number;
            std::memcpy(&number, &bits, sizeof number);
            char text[32];
            std::snprintf(text, sizeof text, "%.7g", number);
            return text;
        }
        case SQL_DOUBLE: {
            uint64_t bits = BigEndian(bytes);
            double number;
            std::memcpy(&number, &bits, sizeof number);
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", number);
            return text;
        }
        case SQL_TYPE_DATE:
            return DateText(static_cast<int32_t>(BigEndian(bytes)));
        case SQL_TYPE_TIME:
            return TimeText(static_cast<uint32_t>(BigEndian(bytes)));
        case SQL_TIMESTAMP:
            // A timestamp is a four-byte date followed by a four-byte time.
            return DateText(static_cast<int32_t>(BigEndian(bytes.substr(0, 4)))) + " " +
                   TimeText(static_cast<uint32_t>(BigEndian(bytes.substr(4, 4))));
        case SQL_BOOLEAN:
            // Any nonzero first byte reads as True.
            return bytes[0] ? "True" : "False";
        default:
            throw ESQLError(codes::kProtocolError,
                            "Column \"" + column.alias + "\" is of type " + std::to_string(column.type) +
                                ", which this client does not read as text.");
    }
}

}  // namespace sqlclient
