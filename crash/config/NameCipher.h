#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace faultra {

// The two values the deciphered check value may take when the password is
// right; the module data writer stores one of them.
constexpr uint32_t PasswordCheckValue = 0x100FAB10;
constexpr uint32_t PasswordCheckValueOld = 0x000FAB10;

using CipherKey = std::array<uint32_t, 4>;

// The key of a password: its MD5 digest as four big-endian words.
CipherKey KeyOfPassword(const std::string& password);

// The block function on 8 bytes (two big-endian halves).
void EncipherBlock(uint8_t block[8], const CipherKey& key);
void DecipherBlock(uint8_t block[8], const CipherKey& key);

// Whole blocks are chained from eight 0xFF bytes; the last n mod 8 bytes are
// XOR-ed with the enciphered chaining block.
void EncipherBytes(std::string& bytes, const std::string& password);
void DecipherBytes(std::string& bytes, const std::string& password);

// True when the stored 4-byte check value deciphers to an accepted value.
bool PasswordAccepted(const uint8_t storedCheck[4], const std::string& password);

// The stored check value for `password`.
std::array<uint8_t, 4> PasswordCheck(const std::string& password);

}  // namespace faultra
