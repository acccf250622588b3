#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace sqlclient {

// Error codes of the server family that the client raises itself too.
namespace codes {
constexpr int32_t kNetworkError = 335544721;
constexpr int32_t kNetworkReadError = 335544726;
constexpr int32_t kNetworkWriteError = 335544727;
constexpr int32_t kConnectionRejected = 335544421;
constexpr int32_t kLoginFailed = 335544472;
constexpr int32_t kLoginError = 335545106;  // the server's login found no way through
constexpr int32_t kProtocolError = 335544422;  // "unsupported or unimplemented operation"
constexpr int32_t kEncryptionRequired = 335545065;
}  // namespace codes

// A failure reported by the SQL server (its status vector) or met on the way
// to it; code() is the first error code, every() all of them in order.
class ESQLError : public rtl::Exception {
public:
    static const rtl::ClassInfo Class;

    ESQLError(std::vector<int32_t> codes, std::string text);
    ESQLError(int32_t code, std::string text) : ESQLError(std::vector<int32_t>{code}, std::move(text)) {}

    int32_t code() const { return codes_.empty() ? 0 : codes_.front(); }
    const std::vector<int32_t>& every() const { return codes_; }
    bool has(int32_t code) const;

private:
    std::vector<int32_t> codes_;
};

}  // namespace sqlclient
