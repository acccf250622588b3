/*
 * Reads a status vector from the stream and raises it as ESQLError when it holds errors. Items are
 * read up to the end marker. Error codes collect their number and string arguments, and
 * interpreted texts are joined separately. Every item from the first warning on is read but
 * dropped. If nothing was collected, it returns normally.
 */
#include "sqlclient/StatusVector.h"

#include "sqlclient/ServerMessages.h"
#include "sqlclient/SqlError.h"
#include "sqlclient/WireChannel.h"
#include "sqlclient/WireProtocol.h"

namespace sqlclient {

void ReadStatusVector(WireChannel& channel) {
    using namespace wire;
    std::vector<StatusEntry> errors;
    std::string interpreted;
    bool inWarnings = false;
    for (;;) {
        uint32_t kind = channel.word();
        if (kind == isc_arg_end) break;
        switch (kind) {
            case isc_arg_gds:
            case isc_arg_warning: {
                int32_t code = channel.integer();
                if (kind == isc_arg_warning) inWarnings = true;
                // A zero code adds no entry, and neither does any code once warnings have begun.
                if (!inWarnings && code != 0) errors.push_back({code, {}});
                break;
            }
            case isc_arg_number: {
                int32_t number = channel.integer();
                // Arguments attach to the most recent code. An argument with no code before it is
                // dropped.
                if (!inWarnings && !errors.empty()) errors.back().arguments.push_back(std::to_string(number));
                break;
            }
            case isc_arg_string:
            case isc_arg_cstring:
            case isc_arg_interpreted:
            case isc_arg_sql_state: {
                // The text is read even when it is dropped, so the stream stays aligned with the
                // next item.
                std::string text = channel.buffer();
                if (inWarnings) break;
                if (kind == isc_arg_interpreted) {
                    interpreted += (interpreted.empty() ? "" : "\n-") + text;
                } else if (kind != isc_arg_sql_state && !errors.empty()) {
                    errors.back().arguments.push_back(std::move(text));
                }
                break;
            }
            default:
                // An unknown kind has no known size, so the rest of the vector cannot be skipped.
                throw ESQLError(codes::kProtocolError,
                                "The server sent a status vector item of unknown kind " +
                                    std::to_string(kind) + ".");
        }
    }
    if (errors.empty() && interpreted.empty()) return;
    std::vector<int32_t> allCodes;
    for (const StatusEntry& entry : errors) allCodes.push_back(entry.code);
    std::string text = ServerMessageText(errors);
    // Interpreted text comes first, joined to the code messages by a newline and a dash.
    if (!interpreted.empty()) text = text.empty() ? interpreted : interpreted + "\n-" + text;
    throw ESQLError(std::move(allCodes), std::move(text));
}

}  // namespace sqlclient
