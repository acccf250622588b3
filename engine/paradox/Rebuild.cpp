/*
 * Rebuilds a table by salvaging its records into a new family. Records with disallowed values or a
 * blank key go to a problems table, and repeated keys go to a key-violation table. Records are
 * written straight through while their keys keep ascending. The first one out of order abandons
 * that attempt, and a second read collects the good records in memory, sorts them stably and feeds
 * them through the same keyed path. Output bundles one attempt's writers, and the family is
 * swapped in only after every writer finishes.
 */
#include "engine/paradox/Rebuild.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/PathPieces.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/ErrorTable.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FamilyRewrite.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/HeaderLayout.h"
#include "engine/paradox/KeyOrder.h"
#include "engine/paradox/RecordCheck.h"
#include "engine/paradox/Salvage.h"
#include "engine/paradox/TableWriter.h"

namespace engine::paradox {

namespace {

// The header of a side table that takes the table's records: the same fields,
// no key, so that repeated keys fit.
std::vector<uint8_t> SideTableHeader(std::vector<uint8_t> raw) {
    raw[headerpos::kFileType] = kUnkeyedTable;
    WriteLE16(&raw[headerpos::kKeyFields], 0);
    return raw;
}

// A side table (key violations or problems), created when its first record
// comes. Blob pointers in its records stay valid through a copy of the .MB.
class SideTable {
public:
    SideTable(std::string path, const std::vector<uint8_t>& raw, const Family& family)
        : path_(std::move(path)), raw_(raw), family_(family) {}
    // A side table that was started but never finished removes its files when destroyed, so an
    // abandoned attempt leaves none behind.
    ~SideTable() {
        if (!done_ && started_) removeAll();
    }

    bool add(const uint8_t* record) {
        if (!started_) {
            started_ = true;
            if (!family_.blobs.empty()) {
                blobs_ = base::WithoutExtension(path_) + base::ExtensionOf(family_.blobs);
                if (!CopyWholeFile(family_.blobs, blobs_)) return false;
            }
            if (!writer_.createLike(path_, SideTableHeader(raw_))) return false;
        }
        ++count_;
        return writer_.append(record);
    }
    bool finish() {
        // A table that never got a record counts as done without ever being created.
        done_ = !started_ || writer_.finish();
        return done_;
    }
    void discard() {
        if (started_) removeAll();
    }
    uint64_t count() const { return count_; }

private:
    void removeAll() {
        writer_.abandon();
        RemoveFile(path_);
        if (!blobs_.empty()) RemoveFile(blobs_);
    }

    std::string path_;
    // raw_ and family_ are references: the header bytes and family passed in must outlive the side
    // table.
    const std::vector<uint8_t>& raw_;
    const Family& family_;
    std::string blobs_;
    TableWriter writer_;
    bool started_ = false;
    bool done_ = false;
    uint64_t count_ = 0;
};

class Progress {
public:
    Progress(const std::function<void(unsigned)>& sink, uint64_t expected)
        : sink_(sink), expected_(std::max<uint64_t>(expected, 1)) {}
    void at(unsigned percent) {
        // last_ starts at ~0u, so the first call always gets through; after that only a higher
        // percentage reaches the sink.
        if (percent <= last_ && last_ != ~0u) return;
        last_ = percent;
        if (sink_) sink_(percent);
    }
    // A share [from, to) of the whole, as `done` of the expected records pass.
    void within(unsigned from, unsigned to, uint64_t done) {
        // For example, 10 to 85 with 10000 expected and 5120 done gives 10 + 75 * 5120 / 10000 =
        // 48.
        at(from + unsigned((to - from) * std::min(done, expected_) / expected_));
    }

private:
    const std::function<void(unsigned)>& sink_;
    uint64_t expected_;
    unsigned last_ = ~0u;
};

// What a rebuild decides for each salvaged record.
class Classifier {
public:
    explicit Classifier(const TableHeader& header)
        : values_(header), order_(header), keyed_(header.fileType == kKeyedTable), recordSize_(header.recordSize) {}

    // Whether none of `count` records is a problem: one quick pass a block.
    bool noProblem(const uint8_t* records, uint32_t count) const {
        if (!values_.allAllowed(records, count, recordSize_)) return false;
        for (uint32_t i = 0; keyed_ && i < count; ++i)
            if (AllZero(records + size_t(i) * recordSize_, order_.keyLength())) return false;
        return true;
    }
    bool isProblem(const uint8_t* record) const { return !noProblem(record, 1); }
    const KeyOrder& order() const { return order_; }
    bool keyed() const { return keyed_; }

private:
    RecordValueCheck values_;
    KeyOrder order_;
    bool keyed_;
    unsigned recordSize_;
};

// Sends good records to the new table in key order, repeats of the previous
// key to the key-violation table; says when a record comes out of order.
class KeyedSink {
public:
    enum class Put { Done, OutOfOrder, Failed };

    KeyedSink(const KeyOrder& order, FamilyRewrite& table, SideTable& violations)
        : order_(order), table_(table), violations_(violations), previous_(order.keyLength()) {}
    Put put(const uint8_t* record) {
        // The first kept record has nothing before it to compare with.
        if (kept_ > 0) {
            const int c = order_.sortCompare(previous_.data(), record);
            if (c > 0) return Put::OutOfOrder;
            // An equal key goes to the key-violation table and leaves previous_ as it is, since it
            // already holds the same bytes.
            if (c == 0) return violations_.add(record) ? Put::Done : Put::Failed;
        }
        // previous_ keeps only the first keyLength() bytes, which is what sortCompare reads as the
        // key.
        std::copy(record, record + previous_.size(), previous_.begin());
        ++kept_;
        return table_.append(record) ? Put::Done : Put::Failed;
    }
    uint64_t kept() const { return kept_; }

private:
    const KeyOrder& order_;
    FamilyRewrite& table_;
    SideTable& violations_;
    std::vector<uint8_t> previous_;
    uint64_t kept_ = 0;
};

// The writers of one attempt at the new family; dropping them removes what
// they wrote.
struct Output {
    Output(const TableHeader& header, const std::vector<uint8_t>& raw, const Family& family,
           const RebuildTargets& targets, const KeyOrder& order)
        : table(header, raw, family), violations(targets.keyViolations, raw, family),
          problems(targets.problems, raw, family), keyed(order, table, violations) {}
    FamilyRewrite table;
    SideTable violations;
    SideTable problems;
    KeyedSink keyed;
    uint64_t unkeyed = 0;
};

enum class Pass { Written, Unsorted, Failed };

}  // namespace

RebuildOutcome RebuildTable(const std::string& tablePath, const RebuildTargets& targets,
                            const std::function<void(unsigned)>& progressSink, RebuildCounts& counts) {
    // counts is reset first, so every early return reports zeros.
    counts = RebuildCounts{};
    auto file = std::make_unique<FileReader>();
    switch (file->open(tablePath)) {
    case OpenResult::Ok: break;
    case OpenResult::NotFound: return RebuildOutcome::NotFound;
    case OpenResult::InUse: return RebuildOutcome::InUse;
    case OpenResult::Failed: return RebuildOutcome::ReadError;
    }
    Findings findings;
    const auto header = ReadHeader(*file, findings, "");
    // Only a file with a readable table header can be rebuilt; anything else is refused before
    // anything is written.
    if (!header || !header->isTable()) return RebuildOutcome::NotRebuildable;
    const std::vector<uint8_t> raw = ReadRawHeader(*file, *header);
    if (raw.empty()) return RebuildOutcome::ReadError;
    const Family family = FindFamily(tablePath);
    Progress progress(progressSink, header->numRecords);
    progress.at(0);

    progress.at(10);

    Classifier classifier(*header);
    const unsigned size = header->recordSize;
    auto output = std::make_unique<Output>(*header, raw, family, targets, classifier.order());

    // Most tables are already in key order: write them as they are read, and
    // only when a record comes out of order read them again to sort them.
    uint64_t seen = 0;
    Findings log;
    Pass pass = output->table.begin() ? Pass::Written : Pass::Failed;
    SalvageRecords(*file, *header, log, [&](const uint8_t* records, uint32_t count) {
        // One check over the whole block lets a clean block skip the per-record test.
        const bool clean = classifier.noProblem(records, count);
        for (uint32_t i = 0; i < count && pass == Pass::Written; ++i) {
            const uint8_t* record = records + size_t(i) * size;
            // Progress is reported every 1024 records, mapping the read onto 10 to 85 percent.
            if ((++seen & 0x3FF) == 0) progress.within(10, 85, seen);
            if (!clean && classifier.isProblem(record)) {
                if (!output->problems.add(record)) pass = Pass::Failed;
            } else if (!classifier.keyed()) {
                output->unkeyed += 1;
                if (!output->table.append(record)) pass = Pass::Failed;
            } else {
                const KeyedSink::Put put = output->keyed.put(record);
                if (put != KeyedSink::Put::Done)
                    pass = put == KeyedSink::Put::OutOfOrder ? Pass::Unsorted : Pass::Failed;
            }
        }
    });
    if (pass == Pass::Unsorted) {
        // Replacing the Output destroys the first attempt's writers, which remove what they had
        // written.
        output = std::make_unique<Output>(*header, raw, family, targets, classifier.order());
        std::vector<uint8_t> good;
        // This read's findings are dropped; the error table is written from the first read's log.
        Findings sameLog;
        pass = output->table.begin() ? Pass::Written : Pass::Failed;
        SalvageRecords(*file, *header, sameLog, [&](const uint8_t* records, uint32_t count) {
            for (uint32_t i = 0; i < count && pass == Pass::Written; ++i) {
                const uint8_t* record = records + size_t(i) * size;
                if (!classifier.isProblem(record))
                    good.insert(good.end(), record, record + size);
                else if (!output->problems.add(record))
                    pass = Pass::Failed;
            }
        });
        std::vector<uint32_t> order(good.size() / size);
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        // stable_sort keeps records with equal keys in read order, so the first one read is kept
        // and later ones go to the key-violation table.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return classifier.order().sortCompare(&good[size_t(a) * size], &good[size_t(b) * size]) < 0;
        });
        for (uint32_t i = 0; i < order.size() && pass == Pass::Written; ++i)
            if (output->keyed.put(&good[size_t(order[i]) * size]) != KeyedSink::Put::Done) pass = Pass::Failed;
    }
    // An unkeyed table never reaches the keyed sink, so its kept count is the tally of direct
    // appends.
    counts.kept = classifier.keyed() ? output->keyed.kept() : output->unkeyed;
    counts.keyViolations = output->violations.count();
    counts.problems = output->problems.count();
    progress.at(85);
    file.reset();  // the family's files are about to be replaced
    const bool logged = !targets.log.empty() && log.total() > 0;
    // Order matters here: a failed pass skips finishing the side tables, which are then discarded
    // below.
    const bool ok = pass == Pass::Written && output->violations.finish() && output->problems.finish() &&
                    (!logged || WriteErrorTable(targets.log, log));
    const FamilySwap::Result placed = ok ? output->table.commit(targets.backup) : FamilySwap::Result::Failed;
    if (placed != FamilySwap::Result::Done) {
        output->violations.discard();
        output->problems.discard();
        if (logged) RemoveFile(targets.log);
        // NotKept means the backup could not be made; any other failure to place the family is
        // reported as a write failure.
        return placed == FamilySwap::Result::NotKept ? RebuildOutcome::BackupFailed : RebuildOutcome::WriteFailed;
    }
    progress.at(100);
    return RebuildOutcome::Done;
}

}  // namespace engine::paradox
