/*
 * Builds the information request that describes a prepared statement and parses the server's
 * answer into the statement type and the column metadata. The answer is a sequence of items. Each
 * starts with a one-byte code, and most continue with a two-byte little-endian length and that
 * many bytes. A sequence-number item selects the column that the following items fill. A
 * truncation item returns the column to ask again from, which the caller passes back to
 * DescribeItems.
 */
#include "sqlclient/StatementDescription.h"

#include "sqlclient/SqlError.h"

namespace sqlclient {
namespace {

enum InfoItem : uint8_t {
    isc_info_end = 1,
    isc_info_truncated = 2,
    isc_info_sql_select = 4,
    isc_info_sql_describe_vars = 7,
    isc_info_sql_describe_end = 8,
    isc_info_sql_sqlda_seq = 9,
    isc_info_sql_type = 11,
    isc_info_sql_sub_type = 12,
    isc_info_sql_scale = 13,
    isc_info_sql_length = 14,
    isc_info_sql_null_ind = 15,
    isc_info_sql_field = 16,
    isc_info_sql_relation = 17,
    isc_info_sql_owner = 18,
    isc_info_sql_alias = 19,
    isc_info_sql_sqlda_start = 20,
    isc_info_sql_stmt_type = 21,
};

// The per-column items asked for after the leading item. They start with the select list and end
// with the describe-end marker.
constexpr char kColumnItems[] = {
    isc_info_sql_select, isc_info_sql_describe_vars, isc_info_sql_sqlda_seq, isc_info_sql_type,
    isc_info_sql_sub_type, isc_info_sql_scale, isc_info_sql_length, isc_info_sql_null_ind,
    isc_info_sql_field, isc_info_sql_relation, isc_info_sql_owner, isc_info_sql_alias,
    isc_info_sql_describe_end};

// One message covers every malformed answer, so callers see a single protocol error code.
[[noreturn]] void Malformed() {
    throw ESQLError(codes::kProtocolError, "The server described the statement in a form this client cannot read.");
}

// Reads bytes least significant first. For example, {0x01, 0x02} gives 513, {0xFF} gives -1, and
// {0x80, 0x00} gives 128 because its last byte is positive.
int32_t LittleEndian(const std::string& bytes) {
    uint32_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    // Short values are sign-extended from their own width.
    if (bytes.size() < 4 && !bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0x80))
        value |= ~0u << (8 * bytes.size());
    return static_cast<int32_t>(value);
}

}  // namespace

std::string DescribeItems(uint16_t startColumn) {
    std::string items;
    // A start of 0 or 1 both ask from the beginning and also get the statement type.
    if (startColumn <= 1) {
        items += static_cast<char>(isc_info_sql_stmt_type);
    } else {
        // The start item carries a two-byte length of 2, then the column number low byte first.
        // For example, column 300 is sent as 0x2C, 0x01.
        items += static_cast<char>(isc_info_sql_sqlda_start);
        items += '\x02';
        items += static_cast<char>(startColumn & 0xFF);
        items += static_cast<char>(startColumn >> 8);
    }
    items.append(kColumnItems, sizeof kColumnItems);
    return items;
}

uint16_t ParseDescription(const std::string& info, StatementDescription& description) {
    size_t at = 0;
    SqlColumn* column = nullptr;
    uint16_t current = 0;
    // Checks that both the length prefix and the data fit in the answer before taking them.
    auto value = [&]() {
        if (at + 2 > info.size()) Malformed();
        size_t length = static_cast<unsigned char>(info[at]) | static_cast<unsigned char>(info[at + 1]) << 8;
        at += 2;
        if (at + length > info.size()) Malformed();
        std::string bytes = info.substr(at, length);
        at += length;
        return bytes;
    };
    // Running out of bytes without an end or truncation item falls through to the final Malformed.
    while (at < info.size()) {
        uint8_t item = static_cast<uint8_t>(info[at++]);
        switch (item) {
            case isc_info_end:
                return 0;
            case isc_info_truncated:
                // A cut before any column was selected gives no column to resume from.
                if (current == 0) Malformed();
                // The column in progress is returned, so the next round redescribes it from its
                // start and overwrites the partial fields. For example, a cut during column 180
                // returns 180.
                return current;
            case isc_info_sql_select:
            case isc_info_sql_describe_end:
                break;
            case isc_info_sql_stmt_type:
                description.type = LittleEndian(value());
                break;
            case isc_info_sql_describe_vars: {
                int32_t count = LittleEndian(value());
                // A negative count, or one above 32767, is refused.
                if (count < 0 || count > 32767) Malformed();
                // resize keeps the columns already filled when a later round reports the same
                // count.
                description.columns.resize(static_cast<size_t>(count));
                break;
            }
            case isc_info_sql_sqlda_seq: {
                int32_t index = LittleEndian(value());
                // Sequence numbers are 1-based and must lie within the count already given, so a
                // number before any count is refused.
                if (index < 1 || static_cast<size_t>(index) > description.columns.size()) Malformed();
                current = static_cast<uint16_t>(index);
                column = &description.columns[static_cast<size_t>(index - 1)];
                break;
            }
            default: {
                std::string bytes = value();
                // The value is read before the check, but an item that arrives before any column
                // was selected is refused either way.
                if (!column) Malformed();
                switch (item) {
                    case isc_info_sql_type: {
                        int32_t type = LittleEndian(bytes);
                        // The low bit of the type carries the nullable flag. For example, 497
                        // gives type 496 and nullable true.
                        column->type = static_cast<int16_t>(type & ~1);
                        column->nullable = (type & 1) != 0;
                        break;
                    }
                    case isc_info_sql_sub_type: column->subType = static_cast<int16_t>(LittleEndian(bytes)); break;
                    case isc_info_sql_scale: column->scale = static_cast<int16_t>(LittleEndian(bytes)); break;
                    case isc_info_sql_length: column->length = static_cast<int16_t>(LittleEndian(bytes)); break;
                    case isc_info_sql_field: column->field = bytes; break;
                    case isc_info_sql_relation: column->relation = bytes; break;
                    case isc_info_sql_owner: column->owner = bytes; break;
                    case isc_info_sql_alias: column->alias = bytes; break;
                    default: break;  // null indicator and items of later servers
                }
            }
        }
    }
    Malformed();
}

}  // namespace sqlclient
