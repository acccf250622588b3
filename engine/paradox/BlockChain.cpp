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
    const uint64_t bytes = file.size() - header.headerSize;
    return uint32_t(std::min<uint64_t>((bytes + header.blockSize() - 1) / header.blockSize(), 0xFFFF));
}

ChainSummary WalkChain(FileReader& file, const TableHeader& header, Findings& findings, const std::string& check,
                       int severity, const std::function<void(const BlockVisit&)>& visit) {
    ChainSummary summary;
    const uint32_t limit = std::min<uint32_t>(header.totalBlocks, BlocksInFile(file, header));
    const unsigned recordSize = header.recordSize;
    const uint32_t maxRecords = (header.blockSize() - 6) / recordSize;
    std::vector<bool> seen(size_t(limit) + 1);
    BlockReader blocks(file, header);

    uint32_t previous = 0;
    uint32_t number = header.firstBlock;
    if (number == 0 && header.numRecords != 0)
        findings.add(severity, check, 0, 0, "cabeçalho indica registros, mas não há primeiro bloco");
    while (number != 0) {
        if (number > limit) {
            findings.add(severity, check, previous, 0,
                         "bloco " + Num(number) + " fora do arquivo (" + Num(limit) + " blocos)");
            return summary;
        }
        if (seen[number]) {
            findings.add(severity, check, previous, 0, "cadeia de blocos cíclica: volta ao bloco " + Num(number));
            return summary;
        }
        seen[number] = true;
        size_t got = 0;
        const uint8_t* block = blocks.block(number, got);
        if (!block || got < 6) {
            findings.add(severity, check, number, 0, "bloco truncado");
            return summary;
        }
        const uint16_t next = ReadLE16(&block[0]);
        const uint16_t prev = ReadLE16(&block[2]);
        const int16_t addDataSize = int16_t(ReadLE16(&block[4]));
        if (prev != previous)
            findings.add(kLevelDerived, check, number, 0,
                         "ligação ao bloco anterior é " + Num(prev) + ", esperado " + Num(previous));
        uint32_t records = 0;
        if (addDataSize < -int(recordSize) || (addDataSize + int(recordSize)) % int(recordSize) != 0 ||
            uint32_t((addDataSize + int(recordSize)) / int(recordSize)) > maxRecords) {
            findings.add(severity, check, number, 0, "tamanho de dados do bloco inválido (" + Num(uint16_t(addDataSize)) + ")");
            summary.uncounted.push_back(uint16_t(number));
        } else {
            records = uint32_t((addDataSize + int(recordSize)) / int(recordSize));
        }
        if (6 + uint64_t(records) * recordSize > got) {
            findings.add(severity, check, number, 0, "bloco truncado: faltam registros no fim do arquivo");
            records = uint32_t((got - 6) / recordSize);
            summary.cut = true;
        }
        if (records > 0 && visit) visit({number, uint32_t(summary.blocks.size()), records, block + 6});
        summary.blocks.push_back(uint16_t(number));
        summary.records += records;
        previous = number;
        number = next;
    }
    summary.complete = true;

    const uint32_t tail = summary.blocks.empty() ? 0 : summary.blocks.back();
    if (!summary.blocks.empty() && tail != header.lastBlock)
        findings.add(kLevelDerived, check, tail, 0,
                     "último bloco da cadeia é " + Num(tail) + ", cabeçalho indica " + Num(header.lastBlock));
    if (summary.blocks.size() != header.usedBlocks)
        findings.add(kLevelDerived, check, 0, 0,
                     "cadeia com " + Num(summary.blocks.size()) + " blocos, cabeçalho indica " + Num(header.usedBlocks));
    if (summary.records != header.numRecords)
        findings.add(kLevelDerived, check, 0, 0,
                     "cadeia com " + Num(summary.records) + " registros, cabeçalho indica " + Num(header.numRecords));
    return summary;
}

void CheckFreeBlocks(FileReader& file, const TableHeader& header, const ChainSummary& chain, Findings& findings,
                     const std::string& check) {
    const uint32_t limit = std::min<uint32_t>(header.totalBlocks, BlocksInFile(file, header));
    std::vector<uint8_t> state(size_t(limit) + 1);  // 1 in chain, 2 free
    for (uint16_t b : chain.blocks)
        if (b <= limit) state[b] = 1;
    BlockReader blocks(file, header);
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
    const auto orphans = std::count(state.begin() + 1, state.end(), uint8_t(0));
    if (orphans > 0)
        findings.add(kLevelDerived, check, 0, 0, Num(uint64_t(orphans)) + " blocos fora da cadeia e da lista de livres");
}

}  // namespace engine::paradox
