/*
 * Runs one SELECT or DELETE against a desktop table and leaves the reason for each failure in one
 * shared string. The statement is parsed, its table found and opened, its header read and its
 * WHERE clause bound to the header's fields; a first walk of the block chain counts the matches.
 * DELETE then walks again, feeding every non-matching record to a family rewrite that is committed
 * after the reader closes.
 */
#include "engine/LocalSql.h"

#include <memory>

#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/paradox/BlockChain.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FamilyRewrite.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/FolderContents.h"
#include "engine/localsql/RecordFilter.h"
#include "engine/localsql/Statement.h"

namespace engine {

namespace {

// A function-local static, so it exists before its first use; each failure overwrites it.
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
    // Only the file part of the name decides the extension: "clientes" becomes "clientes.DB" and
    // then matches a listed "CLIENTES.DB", while a name with any dot keeps its own.
    const std::string file = base::FileNameOf(name);
    if (file.find('.') == std::string::npos) name += ".DB";
    for (const std::string& candidate : engine::paradox::ListFolder(folder))
        if (engine::paradox::SameName(candidate, base::FileNameOf(name))) return base::JoinPath(folder, candidate);
    return {};
}

// Walks the table's chain; false when the walk could not finish.
bool EachRecord(engine::paradox::FileReader& file, const engine::paradox::TableHeader& header,
                const std::function<void(const uint8_t*)>& take) {
    engine::paradox::Findings findings;
    const engine::paradox::ChainSummary chain =
        engine::paradox::WalkChain(file, header, findings, "", engine::paradox::kLevelIncomplete, [&](const engine::paradox::BlockVisit& v) {
            for (uint32_t i = 0; i < v.records; ++i) take(v.data + size_t(i) * header.recordSize);
        });
    // A walk counts as whole only when the chain finished and no finding reached the incomplete
    // level.
    return chain.complete && findings.level() < engine::paradox::kLevelIncomplete;
}

}  // namespace

const std::string& LastSqlError() { return LastError(); }

uint16_t RunLocalSql(const char* alias, const char* statement, uint32_t* rowCount) {
    DatabaseDesc desc;
    if (const uint16_t status = DescribeAlias(alias, &desc)) return Fail(status, StatusText(status));
    // Local SQL runs only on aliases whose driver type is exactly "STANDARD"; any other alias
    // fails before its folder is touched.
    if (std::string(desc.driverType) != "STANDARD") return Fail(kAliasNotDesktop, StatusText(kAliasNotDesktop));
    return RunLocalSqlInFolder(desc.physicalDir, statement, rowCount);
}

uint16_t RunLocalSqlInFolder(const std::string& folder, const char* text, uint32_t* rowCount) {
    LastError().clear();
    if (!text || !rowCount) return Fail(kInvalidParameter, StatusText(kInvalidParameter));
    std::string error;
    const auto statement = engine::localsql::ParseStatement(text, error);
    if (!statement) return Fail(kSqlSyntax, "erro de sintaxe: " + error);
    const std::string path = FindTable(folder, statement->table);
    if (path.empty()) return Fail(kSqlUnknownTable, "tabela desconhecida: " + statement->table);

    auto file = std::make_unique<engine::paradox::FileReader>();
    switch (file->open(path)) {
    case engine::paradox::OpenResult::Ok: break;
    case engine::paradox::OpenResult::InUse: return Fail(kTableInUse, StatusText(kTableInUse));
    default: return Fail(kReadError, StatusText(kReadError));
    }
    engine::paradox::Findings findings;
    const auto header = engine::paradox::ReadHeader(*file, findings, "");
    if (!header || !header->isTable())
        return Fail(kSqlTableDamaged, "a tabela " + statement->table + " não pode ser lida");
    engine::localsql::RecordFilter::BindError kind;
    const auto filter = engine::localsql::RecordFilter::Bind(statement->where.get(), *header, kind, error);
    // A bind failure becomes one of two statuses: an unknown field name, or any other bind error
    // reported as a type mismatch, with the binder's text kept.
    if (!filter) return Fail(kind == engine::localsql::RecordFilter::BindError::UnknownField ? kSqlUnknownField : kSqlTypeMismatch, error);

    uint32_t matching = 0;
    const bool whole = EachRecord(*file, *header, [&](const uint8_t* record) { matching += filter->matches(record); });
    *rowCount = statement->kind == engine::localsql::Statement::Kind::Select ? matching : 0;
    // SELECT reports its count even on a broken chain; a DELETE that matches nothing returns
    // success with zero rows and rewrites nothing.
    if (statement->kind == engine::localsql::Statement::Kind::Select || matching == 0) return kOk;
    if (!whole)
        return Fail(kSqlTableDamaged, "a tabela " + statement->table + " está danificada: reconstrua-a antes de apagar");

    const std::vector<uint8_t> raw = engine::paradox::ReadRawHeader(*file, *header);
    const engine::paradox::Family family = engine::paradox::FindFamily(path);
    engine::paradox::FamilyRewrite rewrite(*header, raw, family);
    bool ok = rewrite.begin();
    // The second walk rebuilds the family from the records the filter rejects; after the first
    // failed append, ok stays false and the remaining records are skipped.
    EachRecord(*file, *header, [&](const uint8_t* record) {
        if (ok && !filter->matches(record)) ok = rewrite.append(record);
    });
    file.reset();  // the family is about to be replaced
    if (!ok || rewrite.commit() != engine::paradox::FamilySwap::Result::Done)
        return Fail(kSqlNotWritten, StatusText(kSqlNotWritten));
    *rowCount = matching;
    return kOk;
}

}  // namespace engine
