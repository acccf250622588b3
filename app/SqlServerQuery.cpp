/*
 * Each query registers itself on its connection when built and removes itself when destroyed, so
 * that the connection can close it. Open connects, then run prepares and executes SQL in a fresh
 * transaction and fetches the first row. Close drops the statement and the transaction. First runs
 * the query again, Next fetches forward, and FieldByName reads the current row.
 */
#include "app/SqlServerQuery.h"

#include <algorithm>

#include "app/SqlServerConnection.h"
#include "sqlclient/SqlError.h"

namespace app {

using sqlclient::ESQLError;

SqlServerQuery::SqlServerQuery(SqlServerConnection& connection) : connection_(connection) {
    connection_.queries_.push_back(this);
}

SqlServerQuery::~SqlServerQuery() {
    Close();
    auto& queries = connection_.queries_;
    // Erase-remove drops every entry for this query from the connection's list.
    queries.erase(std::remove(queries.begin(), queries.end(), this), queries.end());
}

void SqlServerQuery::Open() {
    if (Active()) return;
    connection_.Open();
    try {
        run();
    } catch (...) {
        // A failure leaves the query closed, with any transaction or statement already built freed
        // before the exception goes on.
        Close();
        throw;
    }
}

void SqlServerQuery::run() {
    sqlclient::SqlConnection& client = connection_.Client();
    transaction_ = std::make_unique<sqlclient::SqlTransaction>(client);
    statement_ = std::make_unique<sqlclient::SqlStatement>(client);
    statement_->prepare(*transaction_, SQL);
    // A statement that returns no rows is rejected before it executes.
    if (!statement_->isQuery())
        throw ESQLError(sqlclient::codes::kProtocolError, "The statement returns no rows: \"" + SQL + "\".");
    statement_->execute(*transaction_);
    // An empty result is at Eof straight away.
    eof_ = !statement_->fetch();
    // Lets First skip running the query again while nothing has been read past the first row.
    onFirstRow_ = true;
}

void SqlServerQuery::Close() {
    // A query only reads: its transaction ends by rolling back, which never
    // fails the caller, even when the server has gone away.
    statement_.reset();
    transaction_.reset();
    // A closed query reads as Eof, and First does nothing on it.
    eof_ = true;
    onFirstRow_ = false;
}

void SqlServerQuery::First() {
    if (!Active() || onFirstRow_) return;
    // Rows are read forward only, so getting back to the first row means running SQL again. The
    // rows may then differ from the first run.
    Close();
    Open();
}

void SqlServerQuery::Next() {
    if (!Active() || eof_) return;
    eof_ = !statement_->fetch();
    onFirstRow_ = false;
}

QueryField SqlServerQuery::FieldByName(std::string_view name) const {
    if (!Active()) throw ESQLError(sqlclient::codes::kProtocolError, "The query is closed.");
    const size_t column = statement_->columnIndex(name);
    // The column is looked up before the Eof check, so an unknown name raises even after the last
    // row.
    if (eof_ || statement_->isNull(column)) return QueryField(std::nullopt);
    return QueryField(statement_->text(column));
}

}  // namespace app
