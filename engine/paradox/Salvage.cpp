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

uint32_t MaxRecords(const TableHeader& header) { return (header.blockSize() - 6) / header.recordSize; }

// Whole records that `bytes` of a block hold.
uint32_t Slots(const TableHeader& header, size_t bytes) {
    return bytes < 6 ? 0 : uint32_t((bytes - 6) / header.recordSize);
}

// The block's own record count, when it is one the block can hold.
std::optional<uint32_t> OwnCount(const TableHeader& header, const uint8_t* block, size_t bytes) {
    const int recordSize = header.recordSize;
    const int addDataSize = int16_t(ReadLE16(&block[4]));
    if (addDataSize < -recordSize || (addDataSize + recordSize) % recordSize != 0 ||
        uint32_t((addDataSize + recordSize) / recordSize) > MaxRecords(header))
        return std::nullopt;
    return std::min(uint32_t((addDataSize + recordSize) / recordSize), Slots(header, bytes));
}

// The slots up to the first empty one: the guess when no count can be trusted.
uint32_t FilledSlots(const TableHeader& header, const uint8_t* block, size_t bytes) {
    uint32_t records = 0;
    while (records < Slots(header, bytes) &&
           !AllZero(block + 6 + size_t(records) * header.recordSize, header.recordSize))
        ++records;
    return records;
}

// What the header's count leaves for the one chain block whose own count is
// damaged: known only when the rest of the chain is counted whole. A block of
// zeros reads as one record, and the chain's last block may be one.
std::optional<uint32_t> CountLeftByHeader(FileReader& file, const TableHeader& header) {
    Findings ignored;
    const ChainSummary chain = WalkChain(file, header, ignored, "", kLevelIncomplete, nullptr);
    if (!chain.complete || chain.cut || chain.uncounted.size() != 1) return std::nullopt;
    size_t bytes = 0;
    BlockReader blocks(file, header);
    const uint8_t* tail = chain.blocks.size() > 1 ? blocks.block(chain.blocks.back(), bytes) : nullptr;
    const uint64_t others = chain.records - (tail && AllZero(tail, bytes) ? 1 : 0);
    if (header.numRecords < others || header.numRecords - others > MaxRecords(header)) return std::nullopt;
    return uint32_t(header.numRecords - others);
}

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

}  // namespace

SalvageSummary SalvageRecords(FileReader& file, const TableHeader& header, Findings& log,
                              const std::function<void(const uint8_t* records, uint32_t count)>& take) {
    SalvageSummary summary;
    const uint32_t blocks = BlocksInFile(file, header);
    std::vector<uint8_t> reached(size_t(blocks) + 1);
    Findings ignored;
    ChainWalker chain(file, header, ignored, "", kLevelIncomplete);
    std::vector<uint8_t> copy;  // of a block whose count needs another walk
    while (auto step = chain.next()) {
        if (step->number <= blocks) reached[step->number] = 1;
        if (step->position > 0 && AllZero(step->block, step->bytes)) {
            log.add(kLevelNone, kLogCheck, step->number, 0, "bloco zerado, sem ligação ao anterior: nenhum registro");
            continue;
        }
        uint32_t records = step->records.value_or(0);
        const uint8_t* block = step->block;
        if (!step->records) {
            copy.assign(step->block, step->block + step->bytes);  // the other walk reuses the reader
            block = copy.data();
            const auto left = CountLeftByHeader(file, header);
            if (left && *left <= Slots(header, step->bytes)) {
                records = *left;
                log.add(
                    kLevelNone, kLogCheck, step->number, 0,
                    "contagem do bloco inválida: " + Num(records) + " registros, os que o cabeçalho deixa para ele");
            } else {
                records = FilledSlots(header, block, step->bytes);
                log.add(kLevelNone, kLogCheck, step->number, 0,
                        "contagem do bloco inválida e o cabeçalho não confere: " + Num(records) +
                            " registros, até o primeiro vazio");
            }
        }
        if (records) take(block + 6, records);
        summary.fromChain += records;
    }
    summary.chainComplete = chain.summary().complete;
    if (summary.chainComplete && summary.fromChain >= header.numRecords &&
        chain.summary().blocks.size() >= header.usedBlocks)
        return summary;  // what lies outside the chain was deleted on purpose

    MarkFreeBlocks(file, header, reached);
    BlockReader reader(file, header);
    for (uint32_t number = 1; number <= blocks; ++number) {
        if (reached[number]) continue;
        size_t bytes = 0;
        const uint8_t* block = reader.block(number, bytes);
        if (!block || Slots(header, bytes) == 0 || AllZero(block, bytes)) continue;
        const auto own = OwnCount(header, block, bytes);
        const uint32_t records = own ? *own : FilledSlots(header, block, bytes);
        if (records == 0) continue;
        log.add(kLevelNone, kLogCheck, number, 0,
                "bloco fora da cadeia: " + Num(records) + " registros recuperados" +
                    (own ? "" : " (contagem inválida: até o primeiro vazio)"));
        take(block + 6, records);
        summary.fromOrphans += records;
    }
    return summary;
}

}  // namespace engine::paradox
