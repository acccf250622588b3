#include "engine/paradox/Salvage.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/paradox/BlockChain.h"
#include "engine/paradox/BlockReader.h"
#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {

const char kLogCheck[] = "recuperação";

std::string Num(uint64_t n) { return std::to_string(n); }

// One block at a time, as the salvage reads it.
class BlockSalvager {
public:
    BlockSalvager(FileReader& file, const TableHeader& header, const std::function<void(const uint8_t*)>& take)
        : blocks_(file, header), header_(header), take_(take) {}

    // False when not even one record of the block lies inside the file.
    bool read(uint32_t number) {
        block_ = blocks_.block(number, got_);
        return block_ && got_ >= 6 + size_t(header_.recordSize);
    }
    // Whole records the bytes read can hold.
    uint32_t slots() const { return uint32_t((got_ - 6) / header_.recordSize); }
    // The block's own record count, when it is one the block can hold.
    std::optional<uint32_t> count() const {
        const int recordSize = header_.recordSize;
        const int addDataSize = int16_t(ReadLE16(&block_[4]));
        if (addDataSize < -recordSize || (addDataSize + recordSize) % recordSize != 0 ||
            uint32_t((addDataSize + recordSize) / recordSize) > maxRecords())
            return std::nullopt;
        return std::min(uint32_t((addDataSize + recordSize) / recordSize), slots());
    }
    uint32_t maxRecords() const { return (header_.blockSize() - 6) / header_.recordSize; }
    bool allZero() const { return AllZero(block_, got_); }
    // The slots up to the first empty one: the guess when no count can be trusted.
    uint32_t filledSlots() const {
        uint32_t records = 0;
        while (records < slots() && !AllZero(record(records), header_.recordSize)) ++records;
        return records;
    }
    void hand(uint32_t records) const {
        for (uint32_t i = 0; i < records; ++i) take_(record(i));
    }

private:
    const uint8_t* record(uint32_t i) const { return &block_[6 + size_t(i) * header_.recordSize]; }

    BlockReader blocks_;
    const TableHeader& header_;
    const std::function<void(const uint8_t*)>& take_;
    const uint8_t* block_ = nullptr;
    size_t got_ = 0;
};

// Blocks on the free list, followed as far as it stays sound.
void MarkFreeBlocks(FileReader& file, const TableHeader& header, std::vector<uint8_t>& reached) {
    BlockReader blocks(file, header);
    for (uint32_t number = header.firstFreeBlock; number != 0 && number < reached.size() && !reached[number];) {
        reached[number] = 1;
        const auto next = blocks.next(number);
        if (!next) return;
        number = *next;
    }
}

// What the header's count leaves for the one chain block whose own count is
// damaged: known only when the rest of the chain was counted whole.
std::optional<uint32_t> CountLeftByHeader(const ChainSummary& chain, const TableHeader& header, bool zeroTail,
                                          uint32_t maxRecords) {
    if (!chain.complete || chain.cut || chain.uncounted.size() != 1) return std::nullopt;
    const uint64_t others = chain.records - (zeroTail ? 1 : 0);  // a block of zeros reads as one record
    if (header.numRecords < others || header.numRecords - others > maxRecords) return std::nullopt;
    return uint32_t(header.numRecords - others);
}

}  // namespace

SalvageSummary SalvageRecords(FileReader& file, const TableHeader& header, Findings& log,
                              const std::function<void(const uint8_t* record)>& take) {
    SalvageSummary summary;
    Findings ignored;
    const ChainSummary chain = WalkChain(file, header, ignored, "", kLevelIncomplete, nullptr);
    summary.chainComplete = chain.complete;
    BlockSalvager block(file, header, take);
    // A block of zeros has no next block: only the chain's last can be one.
    const bool zeroTail = chain.blocks.size() > 1 && block.read(chain.blocks.back()) && block.allZero();
    const auto leftByHeader = CountLeftByHeader(chain, header, zeroTail, block.maxRecords());

    const uint32_t blocks = BlocksInFile(file, header);
    std::vector<uint8_t> reached(size_t(blocks) + 1);
    for (size_t i = 0; i < chain.blocks.size(); ++i) {
        const uint32_t number = chain.blocks[i];
        if (number <= blocks) reached[number] = 1;
        if (!block.read(number)) continue;
        ++summary.blocksRead;
        if (i > 0 && block.allZero()) {
            log.add(kLevelNone, kLogCheck, number, 0, "bloco zerado, sem ligação ao anterior: nenhum registro");
            continue;
        }
        uint32_t records = 0;
        if (const auto own = block.count()) {
            records = *own;
        } else if (leftByHeader && *leftByHeader <= block.slots()) {
            records = *leftByHeader;
            log.add(kLevelNone, kLogCheck, number, 0,
                    "contagem do bloco inválida: " + Num(records) + " registros, os que o cabeçalho deixa para ele");
        } else {
            records = block.filledSlots();
            log.add(kLevelNone, kLogCheck, number, 0,
                    "contagem do bloco inválida e o cabeçalho não confere: " + Num(records) +
                        " registros, até o primeiro vazio");
        }
        block.hand(records);
        summary.fromChain += records;
    }
    if (chain.complete && summary.fromChain >= header.numRecords && chain.blocks.size() >= header.usedBlocks)
        return summary;  // what lies outside the chain was deleted on purpose

    MarkFreeBlocks(file, header, reached);
    for (uint32_t number = 1; number <= blocks; ++number) {
        if (reached[number] || !block.read(number) || block.allZero()) continue;
        ++summary.blocksRead;
        const auto own = block.count();
        const uint32_t records = own ? *own : block.filledSlots();
        if (records == 0) continue;
        log.add(kLevelNone, kLogCheck, number, 0,
                "bloco fora da cadeia: " + Num(records) + " registros recuperados" +
                    (own ? "" : " (contagem inválida: até o primeiro vazio)"));
        block.hand(records);
        summary.fromOrphans += records;
    }
    return summary;
}

}  // namespace engine::paradox
