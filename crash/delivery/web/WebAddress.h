#pragma once
#include <string>

namespace faultra {

// An address as the web channels write it: [scheme://][user:][password@]host/path[:port],
// the port last so that it can be appended to a configured address.
struct TWebAddress {
    std::string scheme, user, password, host;
    std::string path;  // after the host, without its leading "/"
    bool hasPort = false;
    int port = 0;
};

// False when the port is not a valid number.
bool ParseWebAddress(std::string text, TWebAddress& address);

}  // namespace faultra
