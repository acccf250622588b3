#pragma once
#include <string>
#include <string_view>

#include <gcrypt.h>

namespace sqlclient {

// The client side of the server's SRP-6a login (SHA-1 flavour), with the
// server's own choices: the 1024-bit group, the text form of the salt and an
// exponent reduced modulo N.
class SrpClient {
public:
    struct Proof {
        std::string proofHex;    // M, for the server
        std::string sessionKey;  // K, 20 bytes: the wire cipher's key
    };

    SrpClient();  // a fresh random private key
    ~SrpClient();
    SrpClient(const SrpClient&) = delete;
    SrpClient& operator=(const SrpClient&) = delete;

    // A = g^a mod N, in capital hexadecimal digits.
    std::string publicKeyHex() const;

    // Throws std::invalid_argument for a server key that is not hexadecimal
    // or that is 0 modulo N (which would leak nothing but also prove nothing).
    Proof prove(std::string_view user, std::string_view password, std::string_view salt,
                std::string_view serverKeyHex) const;

private:
    gcry_mpi_t privateKey_ = nullptr;
    gcry_mpi_t publicKey_ = nullptr;
};

}  // namespace sqlclient
