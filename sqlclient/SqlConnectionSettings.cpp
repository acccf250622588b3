/*
 * Splits a database string into host, optional port and path. When no host is named, the host
 * becomes the loopback address. A port that is not a decimal number from 1 to 65535 is refused.
 */
#include "sqlclient/SqlConnectionSettings.h"

#include <cctype>

#include "sqlclient/SqlError.h"

namespace sqlclient {

void SqlConnectionSettings::setDatabaseString(std::string_view text) {
    size_t colon = text.find(':');
    // "C:\..." names a drive, not a host.
    bool hasHost = colon != std::string_view::npos && colon != 1 && colon != 0;
    // A colon at position 0 also counts as no host, so ":db" keeps the whole text, colon included,
    // as the path.
    if (!hasHost) {
        host = "127.0.0.1";
        database = std::string(text);
        return;
    }
    std::string_view server = text.substr(0, colon);
    database = std::string(text.substr(colon + 1));
    size_t slash = server.find('/');
    if (slash == std::string_view::npos) {
        host = std::string(server);
        return;
    }
    host = std::string(server.substr(0, slash));
    std::string_view digits = server.substr(slash + 1);
    unsigned long value = 0;
    for (char c : digits) {
        // For example, "srv/3051:db" gives port 3051. "srv/70000:db" passes 65535 at its fifth
        // digit and resets to 0, and so does a letter. "srv/:db" has no digits and stays 0, so all
        // three throw.
        if (!std::isdigit(static_cast<unsigned char>(c)) || (value = value * 10 + (c - '0')) > 65535) {
            value = 0;
            break;
        }
    }
    if (value == 0)
        throw ESQLError(codes::kNetworkError, "Invalid port in the database string \"" + std::string(text) + "\".");
    port = static_cast<uint16_t>(value);
}

}  // namespace sqlclient
