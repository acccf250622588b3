/*
 * Checks a table's primary and secondary indexes against the table. PrimaryIndexCheck::load reads
 * the whole .PX tree depth-first through readNode. For each level-1 entry it keeps the data block
 * named, that block's record count and its key. onDataBlock compares each visited data block with
 * the entry at the same position, and finish reports entries left over. CheckSecondaryIndex checks
 * one .Xnn's type, link, chain and entry count, and whether its .Ynn opens. Every problem is added
 * at kLevelDerived.
 */
#include "engine/paradox/IndexCheck.h"

#include <cstring>

#include "base/PathPieces.h"
#include "engine/paradox/BlockReader.h"
#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {

constexpr int kMaxIndexLevels = 16;
const char kPrimary[] = "índice primário";
const char kSecondary[] = "índice secundário";

std::string Num(uint64_t n) { return std::to_string(n); }

}  // namespace

// Without a sort order the link is the table's first change count. Otherwise sortOrder + 2 is
// added, wrapping in 8 bits: changeCount1 250 with sortOrder 5 gives 257, stored as 1.
uint8_t ExpectedIndexLink(const TableHeader& parent) {
    if (parent.sortOrder == 0) return parent.changeCount1;
    return uint8_t(parent.changeCount1 + parent.sortOrder + 2);
}

bool PrimaryIndexCheck::load(const std::string& path, const TableHeader& table, Findings& findings) {
    keyLength_ = table.keyLength();
    FileReader file;
    if (path.empty() || file.open(path) != OpenResult::Ok) {
        findings.add(kLevelDerived, kPrimary, 0, 0, "tabela com chave sem arquivo de índice primário (.PX)");
        return false;
    }
    // Header problems go to a local list; only the single summary finding below reaches the
    // caller.
    Findings local;
    auto index = ReadHeader(file, local, kPrimary);
    if (!index || index->fileType != kPrimaryIndex) {
        findings.add(kLevelDerived, kPrimary, 0, 0, "arquivo .PX ilegível ou de outro tipo");
        return false;
    }
    // Each .PX entry is the key followed by 6 bytes. Its fields must match the table's leading key
    // fields in type and width.
    bool sameKey = index->fields.size() == table.keyFields && index->recordSize == keyLength_ + 6;
    for (size_t i = 0; sameKey && i < index->fields.size(); ++i)
        sameKey = index->fields[i].type == table.fields[i].type && index->fields[i].width == table.fields[i].width;
    if (!sameKey) {
        findings.add(kLevelDerived, kPrimary, 0, 0, "campos do índice primário diferem da chave da tabela");
        return false;
    }
    // A stale link is reported, but the tree is still read and compared.
    if (index->indexLink != ExpectedIndexLink(table))
        findings.add(kLevelDerived, kPrimary, 0, 0, "índice primário desatualizado (byte de ligação)");
    if (index->indexLevels == 0 && table.numRecords == 0) return true;  // empty table: no tree yet
    if (index->indexLevels == 0 || index->indexLevels > kMaxIndexLevels) {
        findings.add(kLevelDerived, kPrimary, 0, 0, "número de níveis do índice inválido (" + Num(index->indexLevels) + ")");
        return false;
    }
    // One slot per block, plus slot 0, which is never valid, so a block number indexes it directly
    // and a second visit shows a cycle.
    std::vector<bool> seen(size_t(BlocksInFile(file, *index)) + 1);
    bool ok = true;
    readNode(file, *index, index->indexRoot, index->indexLevels, seen, findings, ok);
    // A half-read tree is not kept: entries_ and keys_ are either complete or empty.
    if (!ok) {
        entries_.clear();
        keys_.clear();
    }
    return ok;
}

uint64_t PrimaryIndexCheck::readNode(FileReader& file, const TableHeader& index, uint32_t block, int level,
                                     std::vector<bool>& seen, Findings& findings, bool& ok) {
    // Once any node has failed, the rest of the recursion unwinds without reading.
    if (!ok) return 0;
    if (block == 0 || block >= seen.size() || block > index.totalBlocks) {
        findings.add(kLevelDerived, kPrimary, block, 0, "bloco do índice fora do arquivo");
        ok = false;
        return 0;
    }
    if (seen[block]) {
        findings.add(kLevelDerived, kPrimary, block, 0, "árvore do índice cíclica");
        ok = false;
        return 0;
    }
    seen[block] = true;
    size_t got = 0;
    BlockReader reader(file, index);
    const uint8_t* plain = reader.block(block, got);
    const std::vector<uint8_t> bytes(plain, plain + (plain ? got : 0));  // outlives the children's reads
    // Bytes 4-5 hold the entries' size minus one entry, so -entrySize is an empty block. With
    // entrySize 10 and a value of 20, count is (20+10)/10 = 3, which needs 6 + 30 bytes.
    const int16_t addDataSize = got >= 6 ? int16_t(ReadLE16(&bytes[4])) : -1;
    const int entrySize = index.recordSize;
    const int count = (addDataSize + entrySize) / entrySize;
    if (got < 6 || addDataSize < -entrySize || (addDataSize + entrySize) % entrySize != 0 ||
        6 + size_t(count) * size_t(entrySize) > got) {
        findings.add(kLevelDerived, kPrimary, block, 0, "bloco do índice ilegível");
        ok = false;
        return 0;
    }
    uint64_t total = 0;
    for (int i = 0; i < count && ok; ++i) {
        const uint8_t* entry = &bytes[6 + size_t(i) * size_t(entrySize)];
        // The two words after the key give the child block (at level 1, a data block) and the
        // records beneath it, each taken as 16 bits.
        const auto target = uint16_t(ReadRecordInt(entry + keyLength_, 2));
        const auto records = uint32_t(uint16_t(ReadRecordInt(entry + keyLength_ + 2, 2)));
        // Level-1 entries are appended in tree order, which is the order onDataBlock expects the
        // data chain to follow.
        if (level == 1) {
            entries_.push_back({target, records});
            keys_.insert(keys_.end(), entry, entry + keyLength_);
            total += records;
            continue;
        }
        // Marks where this child's level-1 entries begin, so that its first key can be compared
        // with this entry's key.
        const size_t firstChildEntry = entries_.size();
        const uint64_t below = readNode(file, index, target, level - 1, seen, findings, ok);
        if (!ok) break;
        if (uint16_t(below) != records)  // an entry holds the sum in 16 bits
            findings.add(kLevelDerived, kPrimary, block, uint32_t(i + 1),
                         "contagem " + Num(records) + " difere da soma do nível abaixo (" + Num(below) + ")");
        // The size guard covers a child that added no entries.
        if (firstChildEntry < entries_.size() && std::memcmp(keyOf(firstChildEntry), entry, keyLength_) != 0)
            findings.add(kLevelDerived, kPrimary, block, uint32_t(i + 1), "chave do índice difere do nível abaixo");
        // The total keeps the full count and only the comparison truncates: 70000 records below
        // match a stored count of 4464.
        total += below;
    }
    return total;
}

void PrimaryIndexCheck::onDataBlock(const BlockVisit& visit, Findings& findings) {
    if (reported_) return;
    const char* problem = nullptr;
    // A chain longer than the index runs past entries_ and counts as a missing block.
    if (visit.position >= entries_.size()) problem = "bloco de dados ausente do índice primário";
    else {
        const Entry& entry = entries_[visit.position];
        if (entry.block != visit.number) problem = "índice primário aponta para outro bloco";
        else if (entry.count != visit.records) problem = "índice primário com contagem de registros errada";
        else if (std::memcmp(keyOf(visit.position), visit.data, keyLength_) != 0)
            problem = "primeira chave do bloco difere do índice primário";
    }
    if (problem) {
        findings.add(kLevelDerived, kPrimary, visit.number, 0, problem);
        reported_ = true;  // one stale index is one problem, not one per block
    }
}

void PrimaryIndexCheck::finish(const ChainSummary& chain, Findings& findings) {
    // Extra entries are reported only when the chain was walked in full and nothing was reported
    // yet. With 12 entries and a complete chain of 10 blocks, two entries point outside it.
    if (!reported_ && chain.complete && entries_.size() > chain.blocks.size())
        findings.add(kLevelDerived, kPrimary, 0, 0, "índice primário aponta para blocos fora da cadeia");
}

void CheckSecondaryIndex(const std::string& xPath, const std::string& yPath, const TableHeader& table,
                         Findings& findings) {
    const std::string name = base::FileNameOf(xPath);
    FileReader x;
    Findings local;
    std::optional<TableHeader> xHeader;
    // Header problems go to a list that is dropped; only the type check below reports.
    if (x.open(xPath) == OpenResult::Ok) xHeader = ReadHeader(x, local, kSecondary);
    if (!xHeader || (xHeader->fileType != kSecondaryX && xHeader->fileType != kSecondaryXInc &&
                     xHeader->fileType != kGroupX && xHeader->fileType != kGroupXInc)) {
        findings.add(kLevelDerived, kSecondary, 0, 0, name + ": arquivo ilegível ou de outro tipo");
        return;
    }
    // A non-maintained index is brought up to date only when a query uses it:
    // its counts and link may lag behind the table without harm. The .X's own
    // restructure byte is no link: the original software may leave it ahead
    // of the table's in an index that is current by its link.
    const bool maintained = xHeader->fileType == kSecondaryXInc || xHeader->fileType == kGroupXInc;
    if (maintained && xHeader->secondaryLink != ExpectedIndexLink(table))
        findings.add(kLevelDerived, kSecondary, 0, 0, name + ": índice desatualizado (byte de ligação)");
    Findings walk;
    // Problems in the .X chain are collected apart, and only the first kept text is passed on,
    // prefixed with the file name. The entry count is compared only after a clean walk.
    const ChainSummary chain = WalkChain(x, *xHeader, walk, kSecondary, kLevelDerived, nullptr);
    if (walk.total() > 0)
        findings.add(kLevelDerived, kSecondary, 0, 0, name + ": " + walk.kept().front().text);
    else if (maintained && chain.records != table.numRecords)
        findings.add(kLevelDerived, kSecondary, 0, 0,
                     name + ": " + Num(chain.records) + " entradas para " + Num(table.numRecords) + " registros");
    // Without a .Y path nothing is opened; the gap itself is the finding.
    if (yPath.empty()) {
        findings.add(kLevelDerived, kSecondary, 0, 0, name + ": falta o arquivo que o indexa");
        return;
    }
    FileReader y;
    std::optional<TableHeader> yHeader;
    if (y.open(yPath) == OpenResult::Ok) yHeader = ReadHeader(y, local, kSecondary);
    if (!yHeader || (yHeader->fileType != kSecondaryY && yHeader->fileType != kGroupY))
        findings.add(kLevelDerived, kSecondary, 0, 0, base::FileNameOf(yPath) + ": arquivo ilegível ou de outro tipo");
}

}  // namespace engine::paradox
