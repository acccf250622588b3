#pragma once
#include <cstddef>
#include <cstdint>

namespace engine::paradox {

// The cipher of the blocks of an encrypted family file, as the files show it.
// A block is enciphered in pieces of 256 bytes, each on its own: the bytes of
// a piece trade places by a fixed scatter table that the block number turns,
// and each is masked by three tables: one indexed by its place before the
// scatter and turned by the key's low byte, the scatter's inverse turned by
// the key's second byte, and one turned by the piece's place in the block.
// Only those two bytes of the header's 32-bit key count, and the key is the
// header's own value: reading and writing need no password. Headers are
// never enciphered.
class BlockCipher {
public:
    explicit BlockCipher(uint32_t key) : key_(key) {}
    bool active() const { return key_ != 0; }

    // Deciphers in place the `size` bytes of block `number` (1-based) that a
    // file holds. Where the file ends inside a piece, only the bytes whose
    // enciphered place lies before the end can be read back: the result is
    // how many leading bytes are plain.
    size_t decipher(uint8_t* block, size_t size, uint32_t number) const;
    // Enciphers in place a whole block (a multiple of 256 bytes).
    void encipher(uint8_t* block, size_t size, uint32_t number) const;

private:
    uint32_t key_;
};

}  // namespace engine::paradox
