#pragma once
#include <string>

#include "base/Base64.h"

namespace faultra {

// The proxy's Basic credentials as a request header. Sent with the request
// itself: the library answers a proxy's challenge only for requests sent in
// one piece, and the web channels stream their bodies.
inline std::string ProxyAuthorization(const std::string& user, const std::string& password) {
    return "Proxy-Authorization: Basic " + base::EncodeBase64(user + ":" + password);
}

}  // namespace faultra
