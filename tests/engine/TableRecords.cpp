/*
 * Test helpers that read a Paradox table's records straight from its block chain, sort them by the
 * table's key, run the verifier and write tables holding given records. Reading opens the table
 * with FileReader, parses its header through HeaderOf and walks the chain with WalkChain, so
 * ChainRecords and ChainRecordOffsets list the same records in the same order. WriteTable lets
 * TableWriter create an empty table, patches the raw header to make it keyed when asked, and then
 * refills the family through FamilyRewrite, whose begin, append and commit run in that order.
 */
#include "TableRecords.h"

#include <algorithm>
#include <stdexcept>

#include "engine/paradox/BlockChain.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FamilyRewrite.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/HeaderLayout.h"
#include "engine/paradox/KeyOrder.h"
#include "engine/paradox/TableHeader.h"
#include "engine/paradox/Verifier.h"

namespace testsupport {

namespace {
// Opens the file and parses its header, turning either failure into an exception so that a test
// stops at once. Findings from the header read are discarded, and the reader is left open for the
// caller's further reads.
engine::paradox::TableHeader HeaderOf(engine::paradox::FileReader& file, const std::string& path) {
    if (file.open(path) != engine::paradox::OpenResult::Ok) throw std::runtime_error("cannot open " + path);
    engine::paradox::Findings findings;
    const auto header = engine::paradox::ReadHeader(file, findings, "");
    if (!header) throw std::runtime_error("unreadable header: " + path);
    return *header;
}

// Each record of the chain with where it starts in the file.
void ForEachChainRecord(const std::string& tablePath,
                        const std::function<void(uint64_t offset, const uint8_t* record, unsigned size)>& visit) {
    engine::paradox::FileReader file;
    const engine::paradox::TableHeader header = HeaderOf(file, tablePath);
    engine::paradox::Findings findings;
    // Each visited block holds block.records records packed recordSize bytes apart, starting 6
    // bytes past the block's offset. For example, with a record size of 40, record i = 2 starts 6
    // + 80 = 86 bytes past the block offset.
    engine::paradox::WalkChain(file, header, findings, "", 2, [&](const engine::paradox::BlockVisit& block) {
        for (uint32_t i = 0; i < block.records; ++i)
            visit(header.blockOffset(block.number) + 6 + uint64_t(i) * header.recordSize,
                  block.data + size_t(i) * header.recordSize, header.recordSize);
    });
}
}  // namespace

std::vector<Record> ChainRecords(const std::string& tablePath) {
    std::vector<Record> records;
    // Copies each record into its own vector of recordSize bytes, in chain order.
    ForEachChainRecord(tablePath, [&](uint64_t, const uint8_t* record, unsigned size) {
        records.emplace_back(record, record + size);
    });
    return records;
}

std::vector<uint64_t> ChainRecordOffsets(const std::string& tablePath) {
    std::vector<uint64_t> offsets;
    ForEachChainRecord(tablePath, [&](uint64_t offset, const uint8_t*, unsigned) { offsets.push_back(offset); });
    return offsets;
}

std::vector<Record> InKeyOrder(const std::string& tablePath, std::vector<Record> records) {
    engine::paradox::FileReader file;
    const engine::paradox::TableHeader header = HeaderOf(file, tablePath);
    // Unkeyed tables come back in the order given. The keyed test reads the header from the file,
    // so the sort follows the key as it is stored on disk.
    if (header.fileType != engine::paradox::kKeyedTable) return records;
    const engine::paradox::KeyOrder order(header);
    // sortCompare gives a negative value when a sorts before b, and only that test decides the
    // order.
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record& a, const Record& b) { return order.sortCompare(a.data(), b.data()) < 0; });
    return records;
}

// Returns -1 when verification did not reach Done, and otherwise the level held in the findings.
// No progress callback is passed.
int VerifyLevel(const std::string& tablePath) {
    engine::paradox::Findings findings;
    if (engine::paradox::VerifyTable(tablePath, nullptr, findings) != engine::paradox::VerifyOutcome::Done) return -1;
    return findings.level();
}

void WriteTable(const std::string& tablePath, const engine::paradox::NewTable& table, unsigned keyFields,
                const std::vector<Record>& records) {
    // Copies the i-th record into a buffer that has been zeroed. A record shorter than the table's
    // record size leaves the rest of that buffer at zero.
    WriteTable(tablePath, table, keyFields, records.size(),
               [&](size_t i, uint8_t* record) { std::copy(records[i].begin(), records[i].end(), record); });
}

void WriteTable(const std::string& tablePath, const engine::paradox::NewTable& table, unsigned keyFields, size_t count,
                const std::function<void(size_t index, uint8_t* record)>& make) {
    {
        // The writer lives in its own block, so it is destroyed before the table is reopened for
        // reading below.
        engine::paradox::TableWriter writer;
        if (!writer.create(tablePath, table) || !writer.finish()) throw std::runtime_error("cannot write " + tablePath);
    }
    engine::paradox::FileReader file;
    engine::paradox::TableHeader header = HeaderOf(file, tablePath);
    // The raw header bytes are kept so that the rewrite can write them back with the key patch
    // applied.
    std::vector<uint8_t> raw = engine::paradox::ReadRawHeader(file, header);
    file.close();
    // Keying patches both the raw bytes that get written and the parsed header the rewrite works
    // from, so the two agree. A keyFields of 0 leaves the table unkeyed.
    if (keyFields) {
        raw[engine::paradox::headerpos::kFileType] = engine::paradox::kKeyedTable;
        engine::paradox::WriteLE16(&raw[engine::paradox::headerpos::kKeyFields], uint16_t(keyFields));
        header.fileType = engine::paradox::kKeyedTable;
        header.keyFields = uint16_t(keyFields);
    }
    const engine::paradox::Family family = engine::paradox::FindFamily(tablePath);
    engine::paradox::FamilyRewrite rewrite(header, raw, family);
    bool ok = rewrite.begin();
    Record record(header.recordSize);
    // Each record starts from an all-zero buffer, so bytes that make leaves unset stay zero. A
    // failed append ends the loop, and the commit is then not attempted.
    for (size_t i = 0; i < count && ok; ++i) {
        std::fill(record.begin(), record.end(), 0);
        make(i, record.data());
        ok = rewrite.append(record.data());
    }
    // Because of short-circuiting, the commit runs only when every append succeeded. Either kind
    // of failure throws.
    if (!ok || rewrite.commit() != engine::paradox::FamilySwap::Result::Done)
        throw std::runtime_error("cannot write " + tablePath);
}

}  // namespace testsupport
