/*
 * Stores verification findings as a four-column table through TableWriter, and reads such a table
 * back by walking its block chain. Each record is Check (30 bytes), then Block and Record as
 * 4-byte record integers, then Description (120 bytes), 158 bytes in all.
 */
#include "engine/paradox/ErrorTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/BlockChain.h"
#include "engine/paradox/TableWriter.h"

namespace engine::paradox {

namespace {

constexpr uint8_t kCheckWidth = 30;
constexpr uint8_t kDescriptionWidth = 120;

void PutAlpha(uint8_t* at, const std::string& text, size_t width) {
    // Longer text is cut at the width; shorter text leaves the rest of the field as append zeroed
    // it.
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

std::string GetAlpha(const uint8_t* at, size_t width) {
    const auto* text = reinterpret_cast<const char*>(at);
    // strnlen stops at the first zero or at the width, so a field filled to its full width has no
    // terminator yet still reads back whole.
    return std::string(text, strnlen(text, width));
}

// An all-zero field would decode to the most negative 4-byte value, so it is read as 0, matching
// append, which leaves 0 blank.
uint32_t GetNumber(const uint8_t* at) { return AllZero(at, 4) ? 0 : uint32_t(ReadRecordInt(at, 4)); }

}  // namespace

bool WriteErrorTable(const std::string& path, const Findings& findings) {
    NewTable table;
    table.columns = {{kAlpha, kCheckWidth, "Check"},
                     {kLong, 4, "Block"},
                     {kLong, 4, "Record"},
                     {kAlpha, kDescriptionWidth, "Description"}};
    TableWriter writer;
    if (!writer.create(path, table)) return false;
    std::vector<uint8_t> record(writer.recordSize());
    auto append = [&](const std::string& check, uint32_t block, uint32_t number, const std::string& text) {
        std::fill(record.begin(), record.end(), 0);
        PutAlpha(&record[0], check, kCheckWidth);
        if (block) WriteRecordInt(&record[kCheckWidth], 4, block);
        if (number) WriteRecordInt(&record[kCheckWidth + 4], 4, number);
        PutAlpha(&record[kCheckWidth + 8], text, kDescriptionWidth);
        return writer.append(record.data());
    };
    bool ok = true;
    for (const Finding& finding : findings.kept())
        ok = append(finding.check, finding.block, finding.record, finding.text) && ok;
    // Only a count of the problems past the ceiling survives in Findings, so one summary row
    // reports how many were dropped.
    if (findings.total() > findings.kept().size())
        ok = append("resumo", 0, 0,
                    "mais " + std::to_string(findings.total() - findings.kept().size()) + " problemas não listados") && ok;
    return writer.finish() && ok;
}

}  // namespace engine::paradox

namespace engine::paradox {

bool ReadErrorTable(const std::string& path, std::vector<Finding>& rows) {
    FileReader file;
    if (file.open(path) != OpenResult::Ok) return false;
    Findings problems;
    const auto header = ReadHeader(file, problems, "erros");
    // The field count and the record size (30 + 4 + 4 + 120 = 158) are what tell an error table
    // from any other table.
    if (!header || header->numFields != 4 || header->recordSize != kCheckWidth + 8 + kDescriptionWidth) return false;
    WalkChain(file, *header, problems, "erros", kLevelIncomplete, [&](const BlockVisit& visit) {
        for (uint32_t i = 0; i < visit.records; ++i) {
            const uint8_t* r = visit.data + size_t(i) * header->recordSize;
            rows.push_back({0, GetAlpha(r, kCheckWidth), GetNumber(r + kCheckWidth), GetNumber(r + kCheckWidth + 4),
                            GetAlpha(r + kCheckWidth + 8, kDescriptionWidth)});
        }
    });
    // Rows are already pushed by now, but any problem met while reading makes the result false.
    return problems.level() == kLevelNone;
}

}  // namespace engine::paradox
