/*
 * Runs local SQL through the engine and turns a nonzero status into an EEngineError carrying the
 * engine's last SQL message, or the status text when there is none.
 */
#include "app/LocalSqlQuery.h"

#include "engine/EngineError.h"
#include "engine/EngineStatus.h"
#include "engine/LocalSql.h"
#include "engine/localsql/Statement.h"
#include "rtl/Exceptions.h"

namespace app {

uint32_t LocalSqlQuery::run() {
    uint32_t rows = 0;
    if (const uint16_t status = engine::RunLocalSql(DatabaseName.c_str(), SQL.c_str(), &rows))
        throw engine::EEngineError(status, engine::LastSqlError().empty() ? engine::StatusText(status)
                                                                        : engine::LastSqlError());
    return rows;
}

void LocalSqlQuery::Open() {
    if (active_) return;
    // Opening must never change a table: a statement that would is refused.
    std::string error;
    const auto statement = engine::localsql::ParseStatement(SQL, error);
    // A statement that fails to parse is not refused here; it runs, and the engine raises its
    // error.
    if (statement && statement->kind != engine::localsql::Statement::Kind::Select)
        throw engine::EEngineError(engine::kSqlSyntax, "o comando não devolve linhas: " + SQL);
    rows_ = run();
    active_ = true;
}

void LocalSqlQuery::ExecSQL() {
    // Closing first clears the active state, so RecordCount reads 0 after a DELETE while
    // RowsAffected keeps the count.
    Close();
    rows_ = run();
}

void LocalSqlQuery::Close() {
    active_ = false;
    rows_ = 0;
}

}  // namespace app
