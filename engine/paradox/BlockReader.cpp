/*
 * Hands out the plain bytes of a family file's blocks and reads each block's link word. A plain
 * file is served straight from the reader's window; an encrypted one is read into a buffer of its
 * own and deciphered, so a pointer from block() lasts only until the next call.
 */
#include "engine/paradox/BlockReader.h"

#include <algorithm>

#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {
constexpr size_t kPiece = 256;  // what the cipher needs to give back a block's first bytes
}

BlockReader::BlockReader(FileReader& file, const TableHeader& header)
    : file_(file), header_(header), cipher_(header.cipherKey) {}

const uint8_t* BlockReader::block(uint32_t number, size_t& got) {
    const uint64_t offset = header_.blockOffset(number);
    if (!cipher_.active()) return file_.view(offset, header_.blockSize(), got);
    plain_.resize(header_.blockSize());
    got = cipher_.decipher(plain_.data(), file_.readAt(offset, plain_.data(), plain_.size()), number);
    return got ? plain_.data() : nullptr;
}

std::optional<uint16_t> BlockReader::next(uint32_t number) {
    uint8_t head[kPiece];
    // Enciphered, the link's two bytes come back only once the block's first piece is deciphered,
    // so up to a piece is read; plain, two bytes suffice.
    const size_t wanted = cipher_.active() ? std::min<size_t>(kPiece, header_.blockSize()) : 2;
    size_t got = file_.readAt(header_.blockOffset(number), head, wanted);
    if (cipher_.active()) got = cipher_.decipher(head, got, number);
    if (got < 2) return std::nullopt;
    return ReadLE16(head);
}

}  // namespace engine::paradox
