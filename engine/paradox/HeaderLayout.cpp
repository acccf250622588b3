/*
 * Reads and writes header values at the offsets named in headerpos. It decides which files carry
 * the data part, finds the cipher key and sets the counters of a file written anew.
 */
#include "engine/paradox/HeaderLayout.h"

#include "engine/paradox/Bytes.h"

namespace engine::paradox {

bool HasDataPart(uint8_t fileVersion, uint8_t fileType) {
    // A file version of 0x05 or higher marks level 4 and later, yet .PX, .Ynn and group .Y files
    // still have the fixed part only.
    return fileVersion >= 0x05 && fileType != kPrimaryIndex && fileType != kSecondaryY && fileType != kGroupY;
}

uint32_t CipherKeyOf(const uint8_t* header, size_t size) {
    using namespace headerpos;
    if (size < kFixedPartEnd) return 0;
    const size_t at = HasDataPart(header[kFileVersion], header[kFileType]) ? kEncryption2 : kEncryption1;
    // 0 both when the header is too short and when the key's four bytes would run past `size`.
    return at + 4 <= size ? ReadLE32(header + at) : 0;
}

void WriteCleanCounters(std::vector<uint8_t>& h, uint32_t records, uint32_t blocks) {
    using namespace headerpos;
    WriteLE32(&h[kNumRecords], records);
    // Block counts are stored in 16 bits, so only the low 16 bits of `blocks` are kept.
    WriteLE16(&h[kUsedBlocks], uint16_t(blocks));
    WriteLE16(&h[kTotalBlocks], uint16_t(blocks));
    // Blocks chained 1..n: the first block is 1, or 0 when the file has none. The last, used,
    // total and max counts all equal n.
    WriteLE16(&h[kFirstBlock], blocks ? 1 : 0);
    WriteLE16(&h[kLastBlock], uint16_t(blocks));
    WriteLE16(&h[kMaxBlocks], uint16_t(blocks));
    WriteLE16(&h[kFirstFreeBlock], 0);
    h[kModifiedFlags1] = 0;
    h[kModifiedFlags2] = 0;
    h[kIndexUpdateRequired] = 0;
}

}  // namespace engine::paradox
