#include "engine/paradox/HeaderLayout.h"

#include "engine/paradox/Bytes.h"

namespace engine::paradox {

void WriteCleanCounters(std::vector<uint8_t>& h, uint32_t records, uint32_t blocks) {
    using namespace headerpos;
    WriteLE32(&h[kNumRecords], records);
    WriteLE16(&h[kUsedBlocks], uint16_t(blocks));
    WriteLE16(&h[kTotalBlocks], uint16_t(blocks));
    WriteLE16(&h[kFirstBlock], blocks ? 1 : 0);
    WriteLE16(&h[kLastBlock], uint16_t(blocks));
    WriteLE16(&h[kMaxBlocks], uint16_t(blocks));
    WriteLE16(&h[kFirstFreeBlock], 0);
    h[kModifiedFlags1] = 0;
    h[kModifiedFlags2] = 0;
    h[kIndexUpdateRequired] = 0;
}

}  // namespace engine::paradox
