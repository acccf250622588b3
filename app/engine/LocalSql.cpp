/*
 * Runs one parsed statement against a Paradox table in a folder, found either directly or through
 * an alias. A Select counts the records its filter matches. Any other kind removes the matching
 * records by rewriting the table's family with only the records that do not match. Every failure
 * goes through Fail, which stores a text that LastSqlError returns until the next
 * RunLocalSqlInFolder clears it. The steps run in this order: parse, find the file, open it, read
 * the header, bind the filter, count the matches, then rewrite only when needed.
 */
#include "app/engine/LocalSql.h"

#include <memory>

#include "app/engine/Engine.h"
#include "app/engine/EngineStatus.h"
#include "app/engine/paradox/BlockChain.h"
#include "app/engine/paradox/Family.h"
#include "app/engine/paradox/FamilyRewrite.h"
#include "app/engine/paradox/FileReader.h"
#include "app/engine/localsql/RecordFilter.h"
#include "app/engine/localsql/Statement.h"

namespace engine {

namespace {

// One text shared by the whole process, not per thread or per call.
std::string& LastError() {
    static std::string text;
    return text;
}

uint16_t Fail(uint16_t status, const std::string& text) {
    LastError() = text;
    return status;
}

// The table file a statement names, found without regard to case.
std::string FindTable(const std::string& folder, std::string name) {
    // Only the file part is checked for a dot, so a dot in a folder name does not stop "CUST"
    // becoming "CUST.DB".
    const std::string file = paradox::FileNameOf(name);
    if (file.find('.') == std::string::npos) name += ".DB";
    // Only the file part of the name is matched against the listing, so any folder in the
    // statement is ignored. The first case-blind match wins. An empty string means none.
    for (const std::string& candidate : paradox::ListFolder(folder))
        if (paradox::SameName(candidate, paradox::FileNameOf(name))) return paradox::JoinPath(folder, candidate);
    return {};
}

// Walks the table's chain; false when the walk could not finish.
bool EachRecord(paradox::FileReader& file, const paradox::TableHeader& header,
                const std::function<void(const uint8_t*)>& take) {
    paradox::Findings findings;
    const paradox::ChainSummary chain =
        paradox::WalkChain(file, header, findings, "", paradox::kLevelIncomplete, [&](const paradox::BlockVisit& v) {
            // The records of a block lie back to back at recordSize strides. With a size of 40 and
            // 3 records, take sees offsets 0, 40 and 80.
            for (uint32_t i = 0; i < v.records; ++i) take(v.data + size_t(i) * header.recordSize);
        });
    // The walk counts as whole only when the chain ran to its end and no finding reached the
    // incomplete level.
    return chain.complete && findings.level() < paradox::kLevelIncomplete;
}

}  // namespace

const std::string& LastSqlError() { return LastError(); }

uint16_t RunLocalSql(const char* alias, const char* statement, uint32_t* rowCount) {
    DatabaseDesc desc;
    // Any nonzero status from DescribeAlias is a failure, and its engine text becomes the last
    // error.
    if (const uint16_t status = DescribeAlias(alias, &desc)) return Fail(status, StatusText(status));
    // Only aliases whose driver type is "STANDARD" have a folder of tables to work in.
    if (std::string(desc.driverType) != "STANDARD") return Fail(kAliasNotDesktop, StatusText(kAliasNotDesktop));
    return RunLocalSqlInFolder(desc.physicalDir, statement, rowCount);
}

uint16_t RunLocalSqlInFolder(const std::string& folder, const char* text, uint32_t* rowCount) {
    LastError().clear();
    if (!text || !rowCount) return Fail(kInvalidParameter, StatusText(kInvalidParameter));
    std::string error;
    const auto statement = localsql::ParseStatement(text, error);
    if (!statement) return Fail(kSqlSyntax, "erro de sintaxe: " + error);
    const std::string path = FindTable(folder, statement->table);
    if (path.empty()) return Fail(kSqlUnknownTable, "tabela desconhecida: " + statement->table);

    auto file = std::make_unique<paradox::FileReader>();
    switch (file->open(path)) {
    case paradox::OpenResult::Ok: break;
    case paradox::OpenResult::InUse: return Fail(kTableInUse, StatusText(kTableInUse));
    default: return Fail(kReadError, StatusText(kReadError));
    }
    paradox::Findings findings;
    const auto header = paradox::ReadHeader(*file, findings, "");
    // An unreadable header, a file that is not a table, and an encrypted table all get the same
    // "cannot be read" error.
    if (!header || !header->isTable() || header->encrypted())
        return Fail(kSqlTableDamaged, "a tabela " + statement->table + " não pode ser lida");
    localsql::RecordFilter::BindError kind;
    const auto filter = localsql::RecordFilter::Bind(statement->where.get(), *header, kind, error);
    // The bind error's kind picks the status: unknown field, or else type mismatch.
    if (!filter) return Fail(kind == localsql::RecordFilter::BindError::UnknownField ? kSqlUnknownField : kSqlTypeMismatch, error);

    uint32_t matching = 0;
    const bool whole = EachRecord(*file, *header, [&](const uint8_t* record) { matching += filter->matches(record); });
    *rowCount = statement->kind == localsql::Statement::Kind::Select ? matching : 0;
    // A Select returns Ok even when the walk stopped early, counting only the records it reached.
    // A removal that matches nothing writes nothing.
    if (statement->kind == localsql::Statement::Kind::Select || matching == 0) return kOk;
    // The rewrite copies only the records the walk reaches. Removing from a broken chain would
    // therefore also drop the unreached records.
    if (!whole)
        return Fail(kSqlTableDamaged, "a tabela " + statement->table + " está danificada: reconstrua-a antes de apagar");

    const std::vector<uint8_t> raw = paradox::ReadRawHeader(*file, *header);
    const paradox::Family family = paradox::FindFamily(path);
    paradox::FamilyRewrite rewrite(*header, raw, family);
    bool ok = rewrite.begin();
    // After the first failed append, ok stays false and later records are skipped. The walk's own
    // result is not checked again, because the first pass proved the chain whole.
    EachRecord(*file, *header, [&](const uint8_t* record) {
        if (ok && !filter->matches(record)) ok = rewrite.append(record);
    });
    file.reset();  // the family is about to be replaced
    if (!ok || !rewrite.commit()) return Fail(kSqlNotWritten, StatusText(kSqlNotWritten));
    *rowCount = matching;
    return kOk;
}

}  // namespace engine
