/*
 * Checks the linked data blocks of a table file and the list of its free blocks. Each block starts
 * with a 6-byte prefix: the next-block number, the previous-block number and a signed data size,
 * with records following. ChainWalker follows the next links from the header's first block and
 * guards against ranges, cycles and truncation. It collects a ChainSummary and, when the chain
 * ends normally, compares it with the header's counts. WalkChain drives a walker and hands each
 * block that holds records to a callback. CheckFreeBlocks then needs that summary to find free
 * blocks that overlap the chain, cycles and blocks that belong to neither.
 */
#include "engine/paradox/BlockChain.h"

#include <algorithm>

#include "engine/paradox/BlockReader.h"
#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {
std::string Num(uint64_t n) { return std::to_string(n); }
}  // namespace

uint32_t BlocksInFile(const FileReader& file, const TableHeader& header) {
    if (file.size() <= header.headerSize) return 0;
    // A partial trailing block counts as a block. With a header of 2048 and blocks of 2048, a file
    // of 10240 bytes has 4 blocks and one of 10241 bytes has 5. The result is capped at 0xFFFF.
    const uint64_t bytes = file.size() - header.headerSize;
    return uint32_t(std::min<uint64_t>((bytes + header.blockSize() - 1) / header.blockSize(), 0xFFFF));
}

// `limit_` takes the smaller of the header's total and the file's real count. `seen_` is indexed
// by block number 1..limit_, hence the extra slot.
ChainWalker::ChainWalker(FileReader& file, const TableHeader& header, Findings& findings, std::string check,
                         int severity)
    : header_(header),
      findings_(findings),
      check_(std::move(check)),
      severity_(severity),
      limit_(std::min<uint32_t>(header.totalBlocks, BlocksInFile(file, header))),
      seen_(size_t(limit_) + 1),
      blocks_(file, header),
      number_(header.firstBlock) {
    if (number_ == 0 && header.numRecords != 0)
        findings_.add(severity_, check_, 0, 0, "cabeçalho indica registros, mas não há primeiro bloco");
}

std::optional<ChainStep> ChainWalker::next() {
    if (ended_) return std::nullopt;
    const uint32_t number = number_;
    // A next link of 0 ends the chain normally, and only this path runs the header cross-checks in
    // end.
    if (number == 0) return end(true);
    // An out-of-range or repeated block ends the walk as incomplete, and the summary then skips
    // the header comparisons.
    if (number > limit_) {
        findings_.add(severity_, check_, previous_, 0,
                      "bloco " + Num(number) + " fora do arquivo (" + Num(limit_) + " blocos)");
        return end(false);
    }
    if (seen_[number]) {
        findings_.add(severity_, check_, previous_, 0, "cadeia de blocos cíclica: volta ao bloco " + Num(number));
        return end(false);
    }
    seen_[number] = true;
    size_t got = 0;
    const uint8_t* block = blocks_.block(number, got);
    // Fewer than 6 bytes cannot hold the block's link and size prefix.
    if (!block || got < 6) {
        findings_.add(severity_, check_, number, 0, "bloco truncado");
        return end(false);
    }
    const unsigned recordSize = header_.recordSize;
    const uint16_t prev = ReadLE16(&block[2]);
    const int16_t addDataSize = int16_t(ReadLE16(&block[4]));
    // A wrong back link is reported at kLevelDerived instead of the walker's severity, and the
    // walk continues.
    if (prev != previous_)
        findings_.add(kLevelDerived, check_, number, 0,
                      "ligação ao bloco anterior é " + Num(prev) + ", esperado " + Num(previous_));
    std::optional<uint32_t> records;
    // The record count is (size + recordSize) / recordSize; it must be whole, not negative, and
    // fit after the 6-byte prefix. With recordSize 100 and 2048-byte blocks: -100 gives 0 records,
    // 200 gives 3, 150 is rejected, and at most 20 records fit.
    if (addDataSize < -int(recordSize) || (addDataSize + int(recordSize)) % int(recordSize) != 0 ||
        uint32_t((addDataSize + int(recordSize)) / int(recordSize)) > (header_.blockSize() - 6) / recordSize) {
        findings_.add(severity_, check_, number, 0,
                      "tamanho de dados do bloco inválido (" + Num(uint16_t(addDataSize)) + ")");
        // A block with an invalid size still joins the chain but has no record count and is listed
        // as uncounted.
        summary_.uncounted.push_back(uint16_t(number));
    } else {
        records = uint32_t((addDataSize + int(recordSize)) / int(recordSize));
        // When the file ends inside the block, only the records fully present are counted, and
        // `cut` is set.
        if (6 + uint64_t(*records) * recordSize > got) {
            findings_.add(severity_, check_, number, 0, "bloco truncado: faltam registros no fim do arquivo");
            records = uint32_t((got - 6) / recordSize);
            summary_.cut = true;
        }
        summary_.records += *records;
    }
    summary_.blocks.push_back(uint16_t(number));
    previous_ = number;
    // The next link is read only after this block has been recorded.
    number_ = ReadLE16(&block[0]);
    // `position` is the block's 0-based index within the chain.
    return ChainStep{number, uint32_t(summary_.blocks.size() - 1), block, got, records};
}

std::nullopt_t ChainWalker::end(bool complete) {
    ended_ = true;
    summary_.complete = complete;
    if (!complete) return std::nullopt;
    // The tail check runs only for a non-empty chain; the block and record counts are compared
    // even when the chain is empty.
    const uint32_t tail = summary_.blocks.empty() ? 0 : summary_.blocks.back();
    if (!summary_.blocks.empty() && tail != header_.lastBlock)
        findings_.add(kLevelDerived, check_, tail, 0,
                      "último bloco da cadeia é " + Num(tail) + ", cabeçalho indica " + Num(header_.lastBlock));
    if (summary_.blocks.size() != header_.usedBlocks)
        findings_.add(
            kLevelDerived, check_, 0, 0,
            "cadeia com " + Num(summary_.blocks.size()) + " blocos, cabeçalho indica " + Num(header_.usedBlocks));
    if (summary_.records != header_.numRecords)
        findings_.add(
            kLevelDerived, check_, 0, 0,
            "cadeia com " + Num(summary_.records) + " registros, cabeçalho indica " + Num(header_.numRecords));
    return std::nullopt;
}

ChainSummary WalkChain(FileReader& file, const TableHeader& header, Findings& findings, const std::string& check,
                       int severity, const std::function<void(const BlockVisit&)>& visit) {
    ChainWalker walker(file, header, findings, check, severity);
    while (const auto step = walker.next())
        if (step->records && *step->records > 0 && visit)
            visit({step->number, step->position, *step->records, step->block + 6});
    return walker.summary();
}

void CheckFreeBlocks(FileReader& file, const TableHeader& header, const ChainSummary& chain, Findings& findings,
                     const std::string& check) {
    const uint32_t limit = std::min<uint32_t>(header.totalBlocks, BlocksInFile(file, header));
    // Each slot is 0 for a block seen in neither, 1 for one in the chain and 2 for one in the free
    // list.
    std::vector<uint8_t> state(size_t(limit) + 1);  // 1 in chain, 2 free
    for (uint16_t b : chain.blocks)
        if (b <= limit) state[b] = 1;
    BlockReader blocks(file, header);
    // The first problem ends the check, and so does a block whose next link BlockReader cannot
    // give; in those cases no orphan count is made.
    for (uint32_t number = header.firstFreeBlock; number != 0;) {
        if (number > limit) {
            findings.add(kLevelDerived, check, 0, 0, "lista de blocos livres aponta para fora do arquivo");
            return;
        }
        if (state[number] == 1) {
            findings.add(kLevelDerived, check, number, 0, "bloco livre também está na cadeia de dados");
            return;
        }
        if (state[number] == 2) {
            findings.add(kLevelDerived, check, number, 0, "lista de blocos livres cíclica");
            return;
        }
        state[number] = 2;
        const auto next = blocks.next(number);
        if (!next) return;
        number = *next;
    }
    // Orphans are blocks 1..limit that are neither in the chain nor in the free list.
    const auto orphans = std::count(state.begin() + 1, state.end(), uint8_t(0));
    if (orphans > 0)
        findings.add(kLevelDerived, check, 0, 0, Num(uint64_t(orphans)) + " blocos fora da cadeia e da lista de livres");
}

}  // namespace engine::paradox
