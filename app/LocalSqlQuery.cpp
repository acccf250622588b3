#include "app/LocalSqlQuery.h"

#include "app/engine/EngineStatus.h"
#include "app/engine/LocalSql.h"
#include "app/engine/localsql/Statement.h"
#include "rtl/Exceptions.h"

namespace app {

uint32_t TLocalSqlQuery::run() {
    uint32_t rows = 0;
    if (const uint16_t status = engine::RunLocalSql(DatabaseName.c_str(), SQL.c_str(), &rows))
        throw rtl::EEngineError(status, engine::LastSqlError().empty() ? engine::StatusText(status)
                                                                        : engine::LastSqlError());
    return rows;
}

void TLocalSqlQuery::Open() {
    if (active_) return;
    // Opening must never change a table: a statement that would is refused.
    std::string error;
    const auto statement = localsql::ParseStatement(SQL, error);
    if (statement && statement->kind != localsql::Statement::Kind::Select)
        throw rtl::EEngineError(engine::kSqlSyntax, "o comando não devolve linhas: " + SQL);
    rows_ = run();
    active_ = true;
}

void TLocalSqlQuery::ExecSQL() {
    Close();
    rows_ = run();
}

void TLocalSqlQuery::Close() {
    active_ = false;
    rows_ = 0;
}

}  // namespace app
