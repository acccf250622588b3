#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/paradox/BlockCipher.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// The blocks of one family file as plain bytes: straight from the read-ahead
// window when the file is plain, deciphered into a buffer of its own when it
// is encrypted.
class BlockReader {
public:
    BlockReader(FileReader& file, const TableHeader& header);

    // The plain bytes of block `number` that the file holds, `got` of them
    // (at most a block); null when there are none. Valid until the next call.
    const uint8_t* block(uint32_t number, size_t& got);
    // The block's link to the next block; empty when the file ends before it.
    std::optional<uint16_t> next(uint32_t number);

private:
    FileReader& file_;
    const TableHeader& header_;
    BlockCipher cipher_;
    std::vector<uint8_t> plain_;
};

}  // namespace engine::paradox
