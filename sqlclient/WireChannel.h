#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <gcrypt.h>

#include "sqlclient/XdrWriter.h"

namespace sqlclient {

// The TCP connection to the server: whole messages out, XDR items in, and,
// once switched on, RC4 in both directions. Failures raise ESQLError with the
// family's network codes.
class WireChannel {
public:
    WireChannel(const std::string& host, uint16_t port);
    ~WireChannel();
    WireChannel(const WireChannel&) = delete;
    WireChannel& operator=(const WireChannel&) = delete;

    void send(const XdrWriter& message);

    uint32_t word();
    int32_t integer() { return static_cast<int32_t>(word()); }
    std::string buffer();               // length word, bytes, padding
    std::string fixed(size_t length);   // bytes and padding, no length word
    uint64_t quad();

    // Every byte after this call, both ways, goes through RC4 keyed with key.
    void startArc4(std::string_view key);
    bool encrypted() const { return encrypt_ != nullptr; }

private:
    void receive(char* target, size_t length);
    void fill();
    [[noreturn]] void fail(int32_t code, const char* what, int systemError);

    std::string host_;
    uintptr_t socket_;
    std::string incoming_;
    size_t read_ = 0;
    gcry_cipher_hd_t encrypt_ = nullptr;
    gcry_cipher_hd_t decrypt_ = nullptr;
};

}  // namespace sqlclient
