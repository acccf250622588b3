#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sqlclient/SqlStatement.h"
#include "sqlclient/SqlTransaction.h"

namespace app {

class SqlServerConnection;

// One column's value in the current row of a query.
class QueryField {
public:
    explicit QueryField(std::optional<std::string> value) : value_(std::move(value)) {}
    // The value as text; NULL (or no current row) reads as empty text.
    std::string AsString() const { return value_.value_or(std::string()); }
    bool IsNull() const { return !value_; }

private:
    std::optional<std::string> value_;
};

// A query on the server connection that returns rows, read forward. Open
// connects when the connection is closed; the query runs in its own
// transaction, which ends with Close.
class SqlServerQuery {
public:
    explicit SqlServerQuery(SqlServerConnection& connection);
    ~SqlServerQuery();
    SqlServerQuery(const SqlServerQuery&) = delete;
    SqlServerQuery& operator=(const SqlServerQuery&) = delete;

    std::string SQL;
    // -1: no limit on the size of blobs read. Kept as set; the client reads
    // no blob columns.
    int MaxBlobSize = -1;

    // Runs SQL and stands on the first row; raises ESQLError (and stays
    // closed) when the connection, the statement or its execution fails. An
    // open query stays as it is.
    void Open();
    void Close();
    bool Active() const { return statement_ != nullptr; }

    // Back to the first row: the query runs again unless it still stands there.
    void First();
    void Next();
    // True after the last row, and on a closed query.
    bool Eof() const { return eof_; }
    // The named column (ignoring case) in the current row; ESQLError when the
    // query has no such column.
    QueryField FieldByName(std::string_view name) const;

private:
    void run();

    SqlServerConnection& connection_;
    // Declared in this order so that the statement is freed first.
    std::unique_ptr<sqlclient::SqlTransaction> transaction_;
    std::unique_ptr<sqlclient::SqlStatement> statement_;
    bool eof_ = true;
    bool onFirstRow_ = false;
};

}  // namespace app
