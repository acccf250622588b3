/*
 * Verifies a table family without writing to it, in three phases reported through PhaseProgress:
 * the header and family files, then the primary and secondary indexes, then a walk of the data
 * block chain. RecordWalk gets each block from WalkChain, checks its values and key order, and
 * feeds the primary index check, which is finished only when the chain came out complete. Problems
 * go into Findings tagged with one of the section names below. VerifyTable returns something other
 * than Done only when opening the table fails or a family file is held by a writer.
 */
#include "engine/paradox/Verifier.h"

#include <algorithm>
#include <vector>

#include "engine/paradox/BlockChain.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/IndexCheck.h"
#include "engine/paradox/KeyOrder.h"
#include "engine/paradox/RecordCheck.h"
#include "engine/paradox/TableHeader.h"
#include "engine/paradox/ValidityFile.h"

namespace engine::paradox {

namespace {

// Section names attached to each finding.
const char kHeader[] = "cabeçalho";
const char kData[] = "dados";
const char kKeys[] = "chaves";
const char kFamily[] = "família";

// Reports each phase's rise once per whole percent.
class PhaseProgress {
public:
    explicit PhaseProgress(const ProgressSink& sink) : sink_(sink) {}
    void report(Phase phase, uint64_t done, uint64_t total) {
        // A total of zero counts as finished; otherwise the percent is truncated, so 3 of 7 gives
        // 42.
        const unsigned percent = total == 0 ? 100 : unsigned(done * 100 / total);
        // A change of phase always reports, even at the same percent, so each phase starts with
        // its own first value.
        if (phase == phase_ && percent == last_) return;
        phase_ = phase;
        last_ = percent;
        if (sink_) sink_(phase, percent);
    }
    void finishFrom(Phase phase) {
        // Brings every phase from the given one through Data to 0 and then 100, so the sink sees
        // all phases end when verification stops after the header.
        for (int p = int(phase); p <= int(Phase::Data); ++p) {
            report(Phase(p), 0, 1);
            report(Phase(p), 1, 1);
        }
    }

private:
    // Held by reference, so the sink must outlive this object.
    const ProgressSink& sink_;
    Phase phase_ = Phase::Header;
    // No percent equals ~0u, so the first report is never skipped as a repeat.
    unsigned last_ = ~0u;
};

// Reports the modified flags, blob fields with no .MB beside the table, and a .VAL that cannot be
// read or whose link byte differs from the header's changeCount2.
void CheckHeaderState(const TableHeader& h, const Family& family, Findings& findings) {
    if (h.modifiedFlags1 || h.modifiedFlags2)
        findings.add(kLevelDerived, kHeader, 0, 0, "tabela marcada como alterada sem fechamento (precisa reconstruir)");
    const bool hasBlobs = std::any_of(h.fields.begin(), h.fields.end(),
                                      [](const Field& f) { return DescribeFieldType(f.type).isBlob; });
    if (hasBlobs && family.blobs.empty())
        findings.add(kLevelDerived, kFamily, 0, 0, "falta o arquivo de memorandos e imagens (.MB)");
    if (!family.validity.empty()) {
        const auto val = ReadValidityFile(family.validity);
        if (!val) findings.add(kLevelDerived, kFamily, 0, 0, "arquivo .VAL ilegível");
        else if (val->link != h.changeCount2)
            findings.add(kLevelDerived, kFamily, 0, 0, "arquivo .VAL escrito para outra versão da tabela");
    }
}

// Record-by-record checks of the data walk: values, and for keyed tables the
// key order compared with the previous record.
class RecordWalk {
public:
    // A keyLength_ of zero, given to tables that are not keyed, turns off every key check;
    // previousKey_ is sized to hold one key.
    RecordWalk(const TableHeader& h, PrimaryIndexCheck* primary, Findings& findings)
        : header_(h), values_(h), order_(h), keyLength_(h.fileType == kKeyedTable ? h.keyLength() : 0),
          primary_(primary), findings_(findings), previousKey_(keyLength_) {}

    void visit(const BlockVisit& block) {
        if (primary_) primary_->onDataBlock(block, findings_);
        // Null only before the table's first record, so the first key is compared with nothing.
        const uint8_t* previous = recordNumber_ > 0 ? previousKey_.data() : nullptr;
        if (values_.allAllowed(block.data, block.records, header_.recordSize) && keysAscend(previous, block)) {
            // Nothing to say about this block: only its last key is needed.
            recordNumber_ += block.records;
            // Safe to step back one record only because the fast path needs records; the copy
            // below is guarded for empty blocks.
            previous = block.data + size_t(block.records - 1) * header_.recordSize;
        } else {
            checkEachRecord(previous, block);
        }
        // The block's bytes go away after the visit; its last key stays.
        if (keyLength_ && block.records) std::copy(previous, previous + keyLength_, previousKey_.begin());
    }

private:
    // Whether the block's keys are none blank and each above the one before:
    // a quick pass, by the total order that never contradicts compare(). A
    // blank key sorts first, so only a key with none before it can be blank.
    bool keysAscend(const uint8_t* previous, const BlockVisit& block) const {
        if (!keyLength_) return true;
        // A blank first key is sent to the slow path so that checkKey reports it.
        if (!previous && AllZero(block.data, keyLength_)) return false;
        return order_.ascending(previous, block.data, block.records, header_.recordSize);
    }

    // Leaves `previous` at the block's last record.
    void checkEachRecord(const uint8_t*& previous, const BlockVisit& block) {
        // recordNumber_ counts from 1 across the whole table: the 3rd record of a second block,
        // after a first block of 10, is 13.
        for (uint32_t i = 0; i < block.records; ++i) {
            const uint8_t* record = block.data + size_t(i) * header_.recordSize;
            ++recordNumber_;
            values_.check(record, block.number, recordNumber_, findings_);
            if (keyLength_) checkKey(previous, record, block.number);
            previous = record;
        }
    }

    // A blank key is reported wherever it sits; against the previous key, Equal means duplicate,
    // Greater means out of order, and Less passes.
    void checkKey(const uint8_t* previous, const uint8_t* record, uint32_t block) {
        if (AllZero(record, keyLength_))
            findings_.add(kLevelDerived, kKeys, block, recordNumber_, "chave primária em branco");
        if (!previous) return;
        const Order order = order_.compare(previous, record);
        if (order == Order::Equal)
            findings_.add(kLevelDerived, kKeys, block, recordNumber_, "chave primária duplicada");
        else if (order == Order::Greater)
            findings_.add(kLevelDerived, kKeys, block, recordNumber_, "chave primária fora de ordem");
    }

    const TableHeader& header_;
    RecordValueCheck values_;
    KeyOrder order_;
    unsigned keyLength_;
    PrimaryIndexCheck* primary_;
    Findings& findings_;
    std::vector<uint8_t> previousKey_;
    uint32_t recordNumber_ = 0;
};

// A writer holding any file of the family may be halfway through a change
// that spans several of them.
bool FamilyInUse(const Family& family) {
    // Empty paths are skipped below; only InUse counts, so a missing or unreadable family file
    // does not stop verification.
    std::vector<std::string> paths = {family.primaryIndex, family.validity, family.blobs};
    for (const Family::Secondary& secondary : family.secondaries) {
        paths.push_back(secondary.x);
        paths.push_back(secondary.y);
    }
    for (const std::string& path : paths) {
        FileReader file;
        if (!path.empty() && file.open(path) == OpenResult::InUse) return true;
    }
    return false;
}

}  // namespace

VerifyOutcome VerifyTable(const std::string& tablePath, const ProgressSink& sink, Findings& findings) {
    PhaseProgress progress(sink);
    progress.report(Phase::Header, 0, 1);
    FileReader file;
    switch (file.open(tablePath)) {
    case OpenResult::Ok: break;
    case OpenResult::NotFound: return VerifyOutcome::NotFound;
    case OpenResult::InUse: return VerifyOutcome::InUse;
    case OpenResult::Failed: return VerifyOutcome::ReadError;
    }
    // When the header cannot be read, ReadHeader has already recorded why; the phases are still
    // closed and the outcome is Done.
    const auto header = ReadHeader(file, findings, kHeader);
    if (!header || !header->isTable()) {
        if (header) findings.add(kLevelHopeless, kHeader, 0, 0, "o arquivo é um índice, não uma tabela");
        progress.finishFrom(Phase::Header);
        return VerifyOutcome::Done;
    }
    const Family family = FindFamily(tablePath);
    // Checked before any family file is read, so no findings are made from a family in mid-change.
    if (FamilyInUse(family)) return VerifyOutcome::InUse;
    CheckHeaderState(*header, family, findings);
    progress.report(Phase::Header, 1, 1);

    // The secondaries plus one for the .PX of a keyed table: a keyed table with 2 secondaries has
    // 3, reported as 33, 66 and 100.
    const size_t indexFiles = family.secondaries.size() + (header->fileType == kKeyedTable ? 1 : 0);
    size_t indexesDone = 0;
    progress.report(Phase::Indexes, 0, indexFiles);
    PrimaryIndexCheck primary;
    bool primaryUsable = false;
    if (header->fileType == kKeyedTable) {
        // When the .PX cannot be used, the data walk runs without the index and its finish is
        // skipped.
        primaryUsable = primary.load(family.primaryIndex, *header, findings);
        progress.report(Phase::Indexes, ++indexesDone, indexFiles);
    }
    for (const Family::Secondary& secondary : family.secondaries) {
        CheckSecondaryIndex(secondary.x, secondary.y, *header, findings);
        progress.report(Phase::Indexes, ++indexesDone, indexFiles);
    }
    progress.report(Phase::Indexes, 1, 1);

    progress.report(Phase::Data, 0, 1);
    RecordWalk records(*header, primaryUsable ? &primary : nullptr, findings);
    // A usedBlocks of zero becomes 1 so the percent has no zero divisor; the clamp below keeps it
    // at most 100 when the chain is longer than the header says.
    const uint64_t blocks = header->usedBlocks ? header->usedBlocks : 1;
    const ChainSummary chain = WalkChain(file, *header, findings, kData, kLevelIncomplete, [&](const BlockVisit& visit) {
        records.visit(visit);
        progress.report(Phase::Data, std::min<uint64_t>(visit.position + 1, blocks), blocks);
    });
    // The free-block check and the index finish run only when WalkChain reports the chain
    // complete.
    if (chain.complete) {
        CheckFreeBlocks(file, *header, chain, findings, kData);
        if (primaryUsable) primary.finish(chain, findings);
    }
    progress.report(Phase::Data, 1, 1);
    return VerifyOutcome::Done;
}

}  // namespace engine::paradox
