/*
 * Enciphers and deciphers byte strings in place with a password. The key is the password's MD5
 * digest read as four big-endian words, and the block function runs 32 rounds over the two
 * big-endian halves of an 8-byte block. ChainBlocks chains whole blocks and XORs any shorter tail
 * with the enciphered last chaining block, so the output is exactly as long as the input. The
 * password check is a 4-byte constant that PasswordCheck enciphers and PasswordAccepted deciphers
 * and compares.
 */
#include "crash/config/NameCipher.h"

#include <cstring>
#include <mutex>

#include "base/Md5.h"

namespace faultra {
namespace {

uint32_t ReadBigEndian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void WriteBigEndian(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

constexpr uint32_t Delta = 0x9E3779B9;

uint32_t Mix(uint32_t half, uint32_t first, uint32_t sum, uint32_t second) {
    return (half << 4) + (half ^ first) + ((half >> 5) ^ sum) + second;
}

// One key per process, kept for the password it came from.
CipherKey CachedKey(const std::string& password) {
    // The mutex guards both statics, and the key is returned by copy, so callers on several
    // threads use it after the lock is released; a different password replaces the cached one.
    static std::mutex lock;
    static std::string keyPassword;
    static CipherKey key = KeyOfPassword("");
    std::lock_guard<std::mutex> guard(lock);
    if (password != keyPassword) {
        key = KeyOfPassword(password);
        keyPassword = password;
    }
    return key;
}

// The chaining block is enciphered in both directions, which makes this tail step its own inverse.
void XorTail(uint8_t* tail, size_t count, uint8_t chain[8], const CipherKey& key) {
    EncipherBlock(chain, key);
    for (size_t i = 0; i < count; ++i) tail[i] ^= chain[i];
}

}  // namespace

CipherKey KeyOfPassword(const std::string& password) {
    const base::Md5Digest digest = base::Md5(password);
    const uint8_t* bytes = digest.data();
    return {ReadBigEndian(bytes), ReadBigEndian(bytes + 4), ReadBigEndian(bytes + 8), ReadBigEndian(bytes + 12)};
}

void EncipherBlock(uint8_t block[8], const CipherKey& k) {
    // Each round adds to one half a function of the other half and a running sum, y first and then
    // z.
    uint32_t y = ReadBigEndian(block), z = ReadBigEndian(block + 4), sum = 0;
    for (int round = 0; round < 32; ++round) {
        sum += Delta;
        y += Mix(z, k[0], sum, k[1]);
        z += Mix(y, k[2], sum, k[3]);
    }
    WriteBigEndian(block, y);
    WriteBigEndian(block + 4, z);
}

void DecipherBlock(uint8_t block[8], const CipherKey& k) {
    // Starts from the sum the last enciphering round reached (32 times Delta, wrapping modulo
    // 2^32) and undoes the rounds in reverse order, z before y. This works because each step
    // depends only on the other half, the key and the sum.
    uint32_t y = ReadBigEndian(block), z = ReadBigEndian(block + 4), sum = Delta * 32;
    for (int round = 0; round < 32; ++round) {
        z -= Mix(y, k[2], sum, k[3]);
        y -= Mix(z, k[0], sum, k[1]);
        sum -= Delta;
    }
    WriteBigEndian(block, y);
    WriteBigEndian(block + 4, z);
}

namespace {

// Cipher-block chaining from an all-ones vector; the tail shorter than a
// block is XORed with the enciphered last chain value either way.
void ChainBlocks(std::string& bytes, const std::string& password, bool encipher) {
    const CipherKey key = CachedKey(password);
    uint8_t chain[8];
    std::memset(chain, 0xFF, 8);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    // For 13 bytes, whole is 8: one block is chained, and the last 5 bytes are XORed with the
    // first 5 bytes of the enciphered chaining block. For 4 bytes, whole is 0 and only the tail
    // step runs.
    const size_t whole = bytes.size() / 8 * 8;
    for (size_t at = 0; at < whole; at += 8) {
        uint8_t* block = data + at;
        uint8_t stored[8];
        std::memcpy(stored, block, 8);
        if (encipher) {
            for (int i = 0; i < 8; ++i) block[i] ^= chain[i];
            EncipherBlock(block, key);
            std::memcpy(chain, block, 8);
        } else {
            DecipherBlock(block, key);
            for (int i = 0; i < 8; ++i) block[i] ^= chain[i];
            // When deciphering, the next chaining value is the ciphertext block saved before it
            // was overwritten, which is the value the enciphering side chained.
            std::memcpy(chain, stored, 8);
        }
    }
    XorTail(data + whole, bytes.size() - whole, chain, key);
}

}  // namespace

void EncipherBytes(std::string& bytes, const std::string& password) { ChainBlocks(bytes, password, true); }

void DecipherBytes(std::string& bytes, const std::string& password) { ChainBlocks(bytes, password, false); }

bool PasswordAccepted(const uint8_t storedCheck[4], const std::string& password) {
    std::string check(reinterpret_cast<const char*>(storedCheck), 4);
    DecipherBytes(check, password);
    uint32_t value = 0;
    // check[3] becomes the top byte, the same little-endian order PasswordCheck writes in; with 4
    // bytes all in the tail, deciphering is the same XOR as enciphering.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(check[i]);
    return value == PasswordCheckValue || value == PasswordCheckValueOld;
}

std::array<uint8_t, 4> PasswordCheck(const std::string& password) {
    std::string check;
    // Lowest byte first: check[0] holds bits 0 to 7.
    for (int i = 0; i < 4; ++i) check += static_cast<char>(PasswordCheckValue >> (8 * i));
    EncipherBytes(check, password);
    return {static_cast<uint8_t>(check[0]), static_cast<uint8_t>(check[1]), static_cast<uint8_t>(check[2]),
            static_cast<uint8_t>(check[3])};
}

}  // namespace faultra
