/*
 * Describes to the server, in BLR, the layout of a row of the given columns, and reads such rows
 * back from the channel. RowMessageFormat emits one type descriptor per column plus a short null
 * indicator, and ReadRow must consume values in the same order and sizes that format asked for.
 * Values stay raw XDR bytes, and an empty optional marks NULL.
 */
#include "sqlclient/RowMessage.h"

#include "sqlclient/SqlError.h"
#include "sqlclient/WireChannel.h"
#include "sqlclient/WireProtocol.h"

namespace sqlclient {
namespace {

enum BlrItem : uint8_t {
    blr_begin = 2,
    blr_message = 4,
    blr_version5 = 5,
    blr_short = 7,
    blr_long = 8,
    blr_quad = 9,
    blr_float = 10,
    blr_sql_date = 12,
    blr_sql_time = 13,
    blr_text = 14,
    blr_int64 = 16,
    blr_bool = 23,
    blr_double = 27,
    blr_timestamp = 35,
    blr_varying = 37,
    blr_eoc = 76,
    blr_end = 255,
};

void AppendWord(std::string& blr, uint16_t value) {
    blr += static_cast<char>(value & 0xFF);
    blr += static_cast<char>(value >> 8);
}

void AppendType(std::string& blr, const SqlColumn& column) {
    auto scaled = [&](BlrItem item) {
        blr += static_cast<char>(item);
        blr += static_cast<char>(column.scale);
    };
    switch (column.type) {
        case SQL_TEXT: blr += static_cast<char>(blr_text); AppendWord(blr, static_cast<uint16_t>(column.length)); break;
        case SQL_VARYING: blr += static_cast<char>(blr_varying); AppendWord(blr, static_cast<uint16_t>(column.length)); break;
        // A NULL-typed column is described as zero-length text, matching the zero-byte read in
        // ReadValue.
        case SQL_NULL: blr += static_cast<char>(blr_text); AppendWord(blr, 0); break;
        case SQL_SHORT: scaled(blr_short); break;
        case SQL_LONG: scaled(blr_long); break;
        case SQL_INT64: scaled(blr_int64); break;
        case SQL_BLOB:
        // Blobs and arrays travel as an 8-byte identifier, described as a quad with scale 0.
        case SQL_ARRAY: blr += static_cast<char>(blr_quad); blr += '\0'; break;
        case SQL_FLOAT: blr += static_cast<char>(blr_float); break;
        case SQL_DOUBLE: blr += static_cast<char>(blr_double); break;
        case SQL_TYPE_DATE: blr += static_cast<char>(blr_sql_date); break;
        case SQL_TYPE_TIME: blr += static_cast<char>(blr_sql_time); break;
        case SQL_TIMESTAMP: blr += static_cast<char>(blr_timestamp); break;
        case SQL_BOOLEAN: blr += static_cast<char>(blr_bool); break;
        default:
            throw ESQLError(codes::kProtocolError, "Column \"" + column.alias + "\" is of type " +
                                                       std::to_string(column.type) + ", which this client does not read.");
    }
}

// Each size here must match the descriptor AppendType wrote; SHORT, LONG, FLOAT, DATE and TIME all
// fall to the default of 4 bytes.
std::string ReadValue(WireChannel& channel, const SqlColumn& column) {
    switch (column.type) {
        case SQL_TEXT: return channel.fixed(static_cast<uint16_t>(column.length));
        case SQL_VARYING: return channel.buffer();
        case SQL_NULL: return channel.fixed(0);
        case SQL_BOOLEAN: return channel.fixed(1);
        case SQL_INT64:
        case SQL_DOUBLE:
        case SQL_TIMESTAMP:
        case SQL_BLOB:
        case SQL_ARRAY: return channel.fixed(8);
        default: return channel.fixed(4);
    }
}

}  // namespace

std::string RowMessageFormat(const std::vector<SqlColumn>& columns) {
    // Version, begin, message number 0, then the field count.
    std::string blr{static_cast<char>(blr_version5), static_cast<char>(blr_begin), static_cast<char>(blr_message), 0};
    // Two fields per column, the value and its null indicator: 3 columns declare 6.
    AppendWord(blr, static_cast<uint16_t>(columns.size() * 2));
    for (const SqlColumn& column : columns) {
        AppendType(blr, column);
        // Each value's null indicator, a short with scale 0.
        blr += static_cast<char>(blr_short);
        blr += '\0';
    }
    blr += static_cast<char>(blr_end);
    blr += static_cast<char>(blr_eoc);
    return blr;
}

std::vector<SqlRawValue> ReadRow(WireChannel& channel, const std::vector<SqlColumn>& columns, uint32_t protocol) {
    std::vector<SqlRawValue> row(columns.size());
    if (protocol >= wire::kFirstPluginProtocol) {
        // One bit per column, least significant first: 10 columns take (10 + 7) / 8 = 2 bytes, and
        // bit 1 of the second byte marks column 9.
        std::string nulls = channel.fixed((columns.size() + 7) / 8);
        for (size_t i = 0; i < columns.size(); ++i)
            if (!(static_cast<unsigned char>(nulls[i / 8]) >> (i % 8) & 1)) row[i] = ReadValue(channel, columns[i]);
    } else {
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string value = ReadValue(channel, columns[i]);
            // The value is read even when null, to keep the stream aligned; any nonzero indicator
            // leaves the slot empty.
            if (channel.integer() == 0) row[i] = std::move(value);
        }
    }
    return row;
}

}  // namespace sqlclient
