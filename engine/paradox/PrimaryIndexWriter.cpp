/*
 * Builds a paged index tree bottom-up from the first key and record count of each data block. Its
 * blocks are numbered from the root downwards, starting at 1. The header and then every block are
 * written in that numbered order. The header is either the replaced index's, with its counters and
 * tree fields refreshed, or a new one built from the layout.
 */
#include "engine/paradox/PrimaryIndexWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/paradox/BlockCipher.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/HeaderLayout.h"

namespace engine::paradox {

namespace {

constexpr uint16_t kNewHeaderSize = 0x800;

struct Entry {
    std::vector<uint8_t> key;
    uint16_t target;
    uint32_t count;
};

}  // namespace

bool WritePrimaryIndex(const std::string& path, const PrimaryIndexLayout& layout, const std::vector<BlockKey>& blocks) {
    const unsigned entrySize = layout.keyLength + 6;
    using namespace headerpos;
    const bool kept = layout.header.size() >= kFixedPartEnd;
    const unsigned blockSize = (kept ? layout.header[kBlockSizeCode] : layout.blockSizeCode) * 1024u;
    // Six bytes at the start of each block hold the next block, the previous block and the last
    // entry's offset. For example, block code 2 gives 2048 bytes, and with a 10-byte key that
    // makes (2048 - 6) / 16 = 127 entries.
    const unsigned perBlock = (blockSize - 6) / entrySize;
    // With fewer than two entries a block, a level would never shrink and the loop below could not
    // end.
    if (perBlock < 2) return false;

    // Levels bottom-up: entries of level 1 point at data blocks; each level
    // above has one entry per block of the level below. Block numbers are
    // given top-down afterwards.
    std::vector<std::vector<Entry>> levels(1);
    for (const BlockKey& b : blocks) levels[0].push_back({b.firstKey, b.block, b.records});
    while (levels.back().size() > perBlock) {
        const auto& below = levels.back();
        std::vector<Entry> above;
        for (size_t i = 0; i < below.size(); i += perBlock) {
            uint32_t sum = 0;
            for (size_t j = i; j < std::min(below.size(), i + perBlock); ++j) sum += below[j].count;
            // Each group of perBlock entries becomes one entry above, carrying the group's first
            // key and the sum of its counts; its target is set once block numbers exist.
            above.push_back({below[i].key, 0, sum});
        }
        levels.push_back(std::move(above));
    }
    std::vector<size_t> blocksOf(levels.size()), firstBlockOf(levels.size());
    size_t next = 1, totalEntries = 0;
    // Numbering runs from the top level down. For example, 300 data blocks at 127 a block give a
    // root of 3 entries in block 1 and the bottom level in blocks 2 to 4.
    for (size_t l = levels.size(); l-- > 0;) {
        blocksOf[l] = levels[l].empty() ? 0 : (levels[l].size() + perBlock - 1) / perBlock;
        firstBlockOf[l] = next;
        next += blocksOf[l];
        totalEntries += levels[l].size();
    }
    const size_t totalBlocks = next - 1;
    if (totalBlocks > 0xFFFF) return false;
    // Entry i of a level summarises the i-th block of the level below, so it points at that
    // level's first block plus i.
    for (size_t l = 1; l < levels.size(); ++l)
        for (size_t i = 0; i < levels[l].size(); ++i) levels[l][i].target = uint16_t(firstBlockOf[l - 1] + i);

    std::vector<uint8_t> h = kept ? layout.header : std::vector<uint8_t>(kNewHeaderSize, 0);
    if (!kept) {
        WriteLE16(&h[kRecordSize], uint16_t(entrySize));
        WriteLE16(&h[kHeaderSize], kNewHeaderSize);
        h[kFileType] = layout.fileType;
        h[kBlockSizeCode] = layout.blockSizeCode;
        WriteLE16(&h[kNumFields], uint16_t(layout.keyDescriptors.size() / 2));
        h[kFileVersion] = layout.fileVersion;
        if (kFixedPartEnd + layout.keyDescriptors.size() + 4 + 261 > h.size()) return false;
        std::memcpy(&h[kFixedPartEnd], layout.keyDescriptors.data(), layout.keyDescriptors.size());
    }
    WriteCleanCounters(h, uint32_t(totalEntries), uint32_t(totalBlocks));
    // An index with no data blocks gets root 0 and zero levels, and only its header is written.
    WriteLE16(&h[kIndexRoot], totalBlocks ? 1 : 0);
    h[kIndexLevels] = totalBlocks ? uint8_t(levels.size()) : 0;
    h[kSortOrder] = layout.sortOrder;
    h[kIndexLink] = layout.link;

    // A kept header keeps its key: the blocks of an encrypted index stay enciphered.
    const BlockCipher cipher(kept ? CipherKeyOf(h.data(), h.size()) : 0);
    FileWriter out;
    if (!out.create(path)) return false;
    bool ok = out.write(h.data(), h.size());
    std::vector<uint8_t> block(blockSize);
    size_t number = 0;
    for (size_t l = levels.size(); l-- > 0;) {
        for (size_t i = 0; i < levels[l].size(); i += perBlock) {
            ++number;
            std::fill(block.begin(), block.end(), 0);
            const size_t n = std::min<size_t>(perBlock, levels[l].size() - i);
            // Blocks are chained in writing order. The next link is 0 on the last block and the
            // previous link is 0 on the first. The offset is that of the last entry, for example
            // 720 for 46 entries of 16 bytes.
            WriteLE16(&block[0], number == totalBlocks ? 0 : uint16_t(number + 1));
            WriteLE16(&block[2], uint16_t(number - 1));
            WriteLE16(&block[4], uint16_t(int16_t((int(n) - 1) * int(entrySize))));
            for (size_t j = 0; j < n; ++j) {
                const Entry& e = levels[l][i + j];
                uint8_t* at = &block[6 + j * entrySize];
                std::memcpy(at, e.key.data(), layout.keyLength);
                WriteRecordInt(at + layout.keyLength, 2, e.target);
                WriteRecordInt(at + layout.keyLength + 2, 2, int64_t(uint16_t(e.count)));
                WriteRecordInt(at + layout.keyLength + 4, 2, 0);
            }
            if (cipher.active()) cipher.encipher(block.data(), block.size(), uint32_t(number));
            ok = ok && out.write(block.data(), block.size());
        }
    }
    // close() runs even after a failed write, so the file is not left open.
    return out.close() && ok;
}

}  // namespace engine::paradox
