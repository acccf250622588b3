/*
 * Computes the client's half of an SRP login with libgcrypt numbers. The constructor draws a
 * random private key a and derives the public key A. prove combines a with the user, password,
 * salt and the server's key B to get the shared secret, the session key K and the proof M. The
 * group values N, g and k are built once on first use and shared by every client. Each temporary
 * number lives in an owner that releases it through libgcrypt.
 */
#include "sqlclient/SrpClient.h"

#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/AsciiCase.h"
#include "base/Gcrypt.h"

namespace sqlclient {
namespace {

constexpr const char* kPrimeHex =
    "E67D2E994B2F900C3F41F08F5BB2627ED0D49EE1FE767A52EFCD565CD6E76881"
    "2C3E1E9CE8F0A8BEA6CB13CD29DDEBF7A96D4A93B55D488DF099A15C89DCB064"
    "0738EB2CBDD9A8F7BAB561AB1B0DC1C6CDABF303264A08D1BCA932D1F1EE428B"
    "619D970F342ABA9A65793B8B2F041AE5364350C16F735F56ECBCA87BD57B29E7";
// The prime's width in bytes. g is left-padded to this width when k is hashed.
constexpr size_t kPrimeBytes = 128;
constexpr size_t kPrivateKeyBytes = 32;

struct MpiRelease {
    void operator()(gcry_mpi_t value) const { gcry_mpi_release(value); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiRelease>;

Mpi NewMpi() { return Mpi(gcry_mpi_new(0)); }

// Reads the bytes as an unsigned big-endian number, so a 20-byte digest becomes a number below
// 2^160.
Mpi MpiFromBytes(std::string_view bytes) {
    gcry_mpi_t value = nullptr;
    if (gcry_mpi_scan(&value, GCRYMPI_FMT_USG, bytes.data(), bytes.size(), nullptr) != 0)
        throw std::invalid_argument("unreadable number");
    return Mpi(value);
}

// Every character is checked before libgcrypt reads the text, so a sign, a space or an empty key
// is refused. The copy gives libgcrypt the null-terminated string it reads when the length is 0.
Mpi MpiFromHex(std::string_view hex) {
    if (hex.empty()) throw std::invalid_argument("empty hexadecimal number");
    std::string text;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("not a hexadecimal number");
        text += c;
    }
    gcry_mpi_t value = nullptr;
    if (gcry_mpi_scan(&value, GCRYMPI_FMT_HEX, text.c_str(), 0, nullptr) != 0)
        throw std::invalid_argument("unreadable hexadecimal number");
    return Mpi(value);
}

// Big-endian without leading zero bytes: the form the server hashes.
std::string Bytes(gcry_mpi_t value) {
    size_t length = 0;
    // The first call only measures the length. The second writes into a buffer of that size.
    gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &length, value);
    std::string bytes(length, '\0');
    gcry_mpi_print(GCRYMPI_FMT_USG, reinterpret_cast<unsigned char*>(bytes.data()), length,
                   &length, value);
    bytes.resize(length);
    return bytes;
}

std::string PaddedBytes(gcry_mpi_t value, size_t width) {
    std::string bytes = Bytes(value);
    // For example, g = 2 with width 128 gives 127 zero bytes followed by 0x02. The value must fit
    // in width bytes.
    return std::string(width - bytes.size(), '\0') + bytes;
}

std::string Hex(gcry_mpi_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Whole bytes are printed, so a value of 0x0A1B gives "0A1B", keeping the first byte's leading
    // zero digit.
    for (unsigned char byte : Bytes(value)) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Hashes the parts joined in order. For example, {account, ":", password} hashes "USER:pw", and
// the result is always 20 bytes.
std::string Sha1(std::initializer_list<std::string_view> parts) {
    gcry_md_hd_t md = nullptr;
    gcry_md_open(&md, GCRY_MD_SHA1, 0);
    for (std::string_view part : parts) gcry_md_write(md, part.data(), part.size());
    std::string digest(reinterpret_cast<const char*>(gcry_md_read(md, GCRY_MD_SHA1)), 20);
    gcry_md_close(md);
    return digest;
}

struct Group {
    Mpi prime = MpiFromHex(kPrimeHex);
    Mpi generator = Mpi(gcry_mpi_set_ui(nullptr, 2));
    // k = SHA1(N || PAD(g)): N is hashed unpadded, and only g is padded.
    Mpi multiplier = MpiFromBytes(Sha1({Bytes(prime.get()),
                                        PaddedBytes(generator.get(), kPrimeBytes)}));
};

const Group& TheGroup() {
    // libgcrypt is started before the function-local static, so the group is never built on an
    // uninitialised library.
    base::StartGcrypt();
    static const Group group;
    return group;
}

Mpi PowerMod(gcry_mpi_t base, gcry_mpi_t exponent, gcry_mpi_t modulus) {
    Mpi result = NewMpi();
    gcry_mpi_powm(result.get(), base, exponent, modulus);
    return result;
}

}  // namespace

SrpClient::SrpClient() {
    base::StartGcrypt();
    std::string random(kPrivateKeyBytes, '\0');
    gcry_randomize(random.data(), random.size(), GCRY_STRONG_RANDOM);
    // a is 256 random bits read as an unsigned number.
    privateKey_ = MpiFromBytes(random).release();
    publicKey_ = PowerMod(TheGroup().generator.get(), privateKey_, TheGroup().prime.get()).release();
}

SrpClient::~SrpClient() {
    gcry_mpi_release(privateKey_);
    gcry_mpi_release(publicKey_);
}

std::string SrpClient::publicKeyHex() const { return Hex(publicKey_); }

SrpClient::Proof SrpClient::prove(std::string_view user, std::string_view password,
                                  std::string_view salt, std::string_view serverKeyHex) const {
    const Group& group = TheGroup();
    gcry_mpi_t n = group.prime.get();
    Mpi serverKey = MpiFromHex(serverKeyHex);
    Mpi reduced = NewMpi();
    gcry_mpi_mod(reduced.get(), serverKey.get(), n);
    // B is refused when it reduces to 0 modulo N.
    if (gcry_mpi_cmp_ui(reduced.get(), 0) == 0) throw std::invalid_argument("server key is 0 mod N");

    // The user name is upper-cased in ASCII and used that way both in x and in the user hash of M.
    const std::string account = base::UpperAscii(std::string(user));

    // u = SHA1(A || B), with both keys unpadded.
    Mpi scramble = MpiFromBytes(Sha1({Bytes(publicKey_), Bytes(serverKey.get())}));
    // x = SHA1(salt || SHA1(USER ":" password)). The salt is hashed exactly as the server sent it.
    Mpi x = MpiFromBytes(Sha1({salt, Sha1({account, ":", password})}));

    // S = (B - k*g^x) ^ (a + u*x) mod N, every step reduced modulo N as the
    // server does (the exponent too).
    Mpi kgx = PowerMod(group.generator.get(), x.get(), n);
    gcry_mpi_mulm(kgx.get(), group.multiplier.get(), kgx.get(), n);
    Mpi base = NewMpi();
    gcry_mpi_subm(base.get(), serverKey.get(), kgx.get(), n);
    Mpi exponent = NewMpi();
    gcry_mpi_mulm(exponent.get(), scramble.get(), x.get(), n);
    // The exponent a + u*x is reduced modulo N, like every other step.
    gcry_mpi_addm(exponent.get(), privateKey_, exponent.get(), n);
    Mpi secret = PowerMod(base.get(), exponent.get(), n);

    Proof proof;
    // K = SHA1(S), with S unpadded.
    proof.sessionKey = Sha1({Bytes(secret.get())});
    Mpi primeHash = MpiFromBytes(Sha1({Bytes(n)}));
    Mpi generatorHash = MpiFromBytes(Sha1({Bytes(group.generator.get())}));
    // H(N) and H(g) are combined by raising H(N) to the power H(g) modulo N.
    Mpi mixed = PowerMod(primeHash.get(), generatorHash.get(), n);
    Mpi userHash = MpiFromBytes(Sha1({account}));
    // M = SHA1(mixed || H(USER) || salt || A || B || K), sent to the server as capital
    // hexadecimal.
    Mpi m = MpiFromBytes(Sha1({Bytes(mixed.get()), Bytes(userHash.get()), salt, Bytes(publicKey_),
                               Bytes(serverKey.get()), proof.sessionKey}));
    proof.proofHex = Hex(m.get());
    return proof;
}

}  // namespace sqlclient
