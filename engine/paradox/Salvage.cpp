#include "engine/paradox/Salvage.h"

#include <vector>

#include "engine/paradox/BlockChain.h"
#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {

class BlockSalvager {
public:
    BlockSalvager(FileReader& file, const TableHeader& header, const std::function<void(const uint8_t*)>& take)
        : file_(file), header_(header), take_(take), block_(header.blockSize()) {}

    // Records handed over from one block.
    uint64_t salvage(uint32_t number) {
        const size_t got = file_.readAt(header_.blockOffset(number), block_.data(), block_.size());
        if (got < 6 + size_t(header_.recordSize)) return 0;
        const int recordSize = header_.recordSize;
        const uint32_t slots = uint32_t((got - 6) / size_t(recordSize));
        const int addDataSize = int16_t(ReadLE16(&block_[4]));
        uint32_t records = 0;
        if (addDataSize >= -recordSize && (addDataSize + recordSize) % recordSize == 0 &&
            uint32_t((addDataSize + recordSize) / recordSize) <= (header_.blockSize() - 6) / unsigned(recordSize)) {
            records = std::min(uint32_t((addDataSize + recordSize) / recordSize), slots);
        } else {
            while (records < slots && !AllZero(&block_[6 + size_t(records) * size_t(recordSize)], size_t(recordSize)))
                ++records;
        }
        for (uint32_t i = 0; i < records; ++i) take_(&block_[6 + size_t(i) * size_t(recordSize)]);
        return records;
    }

private:
    FileReader& file_;
    const TableHeader& header_;
    const std::function<void(const uint8_t*)>& take_;
    std::vector<uint8_t> block_;
};

// Blocks on the free list, followed as far as it stays sound.
void MarkFreeBlocks(FileReader& file, const TableHeader& header, std::vector<uint8_t>& reached) {
    uint8_t link[2];
    for (uint32_t number = header.firstFreeBlock; number != 0 && number < reached.size() && !reached[number];) {
        reached[number] = 1;
        if (file.readAt(header.blockOffset(number), link, 2) < 2) return;
        number = ReadLE16(link);
    }
}

}  // namespace

SalvageSummary SalvageRecords(FileReader& file, const TableHeader& header,
                              const std::function<void(const uint8_t* record)>& take) {
    SalvageSummary summary;
    Findings ignored;
    const ChainSummary chain = WalkChain(file, header, ignored, "", kLevelIncomplete, nullptr);
    summary.chainComplete = chain.complete;
    BlockSalvager salvager(file, header, take);
    const uint32_t blocks = BlocksInFile(file, header);
    std::vector<uint8_t> reached(size_t(blocks) + 1);
    for (uint16_t number : chain.blocks) {
        summary.fromChain += salvager.salvage(number);
        ++summary.blocksRead;
        if (number <= blocks) reached[number] = 1;
    }
    if (chain.complete && summary.fromChain >= header.numRecords && chain.blocks.size() >= header.usedBlocks)
        return summary;  // what lies outside the chain was deleted on purpose
    MarkFreeBlocks(file, header, reached);
    for (uint32_t number = 1; number <= blocks; ++number) {
        if (reached[number]) continue;
        summary.fromOrphans += salvager.salvage(number);
        ++summary.blocksRead;
    }
    return summary;
}

}  // namespace engine::paradox
