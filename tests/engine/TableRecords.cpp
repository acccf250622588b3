#include "TableRecords.h"

#include <algorithm>
#include <stdexcept>

#include "app/engine/paradox/BlockChain.h"
#include "app/engine/paradox/Bytes.h"
#include "app/engine/paradox/Family.h"
#include "app/engine/paradox/FamilyRewrite.h"
#include "app/engine/paradox/FileWriter.h"
#include "app/engine/paradox/FileReader.h"
#include "app/engine/paradox/KeyOrder.h"
#include "app/engine/paradox/TableHeader.h"
#include "app/engine/paradox/Verifier.h"

namespace enginetest {

namespace {
paradox::TableHeader HeaderOf(paradox::FileReader& file, const std::string& path) {
    if (file.open(path) != paradox::OpenResult::Ok) throw std::runtime_error("cannot open " + path);
    paradox::Findings findings;
    const auto header = paradox::ReadHeader(file, findings, "");
    if (!header) throw std::runtime_error("unreadable header: " + path);
    return *header;
}
}  // namespace

std::vector<Record> ChainRecords(const std::string& tablePath) {
    paradox::FileReader file;
    const paradox::TableHeader header = HeaderOf(file, tablePath);
    std::vector<Record> records;
    paradox::Findings findings;
    paradox::WalkChain(file, header, findings, "", 2, [&](const paradox::BlockVisit& visit) {
        for (uint32_t i = 0; i < visit.records; ++i) {
            const uint8_t* r = visit.data + size_t(i) * header.recordSize;
            records.emplace_back(r, r + header.recordSize);
        }
    });
    return records;
}

std::vector<Record> InKeyOrder(const std::string& tablePath, std::vector<Record> records) {
    paradox::FileReader file;
    const paradox::TableHeader header = HeaderOf(file, tablePath);
    if (header.fileType != paradox::kKeyedTable) return records;
    const paradox::KeyOrder order(header);
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record& a, const Record& b) { return order.sortCompare(a.data(), b.data()) < 0; });
    return records;
}

int VerifyLevel(const std::string& tablePath) {
    paradox::Findings findings;
    if (paradox::VerifyTable(tablePath, nullptr, findings) != paradox::VerifyOutcome::Done) return -1;
    return findings.level();
}

void WriteTable(const std::string& tablePath, const paradox::NewTable& table, unsigned keyFields,
                const std::vector<Record>& records) {
    WriteTable(tablePath, table, keyFields, records.size(),
               [&](size_t i, uint8_t* record) { std::copy(records[i].begin(), records[i].end(), record); });
}

void WriteTable(const std::string& tablePath, const paradox::NewTable& table, unsigned keyFields, size_t count,
                const std::function<void(size_t index, uint8_t* record)>& make) {
    {
        paradox::TableWriter writer;
        if (!writer.create(tablePath, table) || !writer.finish()) throw std::runtime_error("cannot write " + tablePath);
    }
    paradox::FileReader file;
    paradox::TableHeader header = HeaderOf(file, tablePath);
    std::vector<uint8_t> raw = paradox::ReadRawHeader(file, header);
    file.close();
    if (keyFields) {
        raw[0x04] = paradox::kKeyedTable;
        paradox::WriteLE16(&raw[0x23], uint16_t(keyFields));
        header.fileType = paradox::kKeyedTable;
        header.keyFields = uint16_t(keyFields);
    }
    const paradox::Family family = paradox::FindFamily(tablePath);
    paradox::FamilyRewrite rewrite(header, raw, family);
    bool ok = rewrite.begin();
    Record record(header.recordSize);
    for (size_t i = 0; i < count && ok; ++i) {
        std::fill(record.begin(), record.end(), 0);
        make(i, record.data());
        ok = rewrite.append(record.data());
    }
    if (!ok || !rewrite.commit()) throw std::runtime_error("cannot write " + tablePath);
}

}  // namespace enginetest
