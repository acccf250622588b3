#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "sqlclient/SqlColumn.h"

namespace sqlclient {

class SqlConnection;
class SqlTransaction;

// One SQL statement without parameters: prepare, execute, then for a query
// fetch its rows one by one and read their values as text.
class SqlStatement {
public:
    explicit SqlStatement(SqlConnection& connection);
    ~SqlStatement();  // frees the statement on the server, never throws
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    void prepare(SqlTransaction& transaction, std::string_view sql);
    // Runs the prepared statement; a query's rows are then read with fetch.
    void execute(SqlTransaction& transaction);
    // Moves to the next row; false after the last one.
    bool fetch();
    // Ends a query's cursor so that the statement can run again.
    void close();

    bool isQuery() const;
    const std::vector<SqlColumn>& columns() const { return columns_; }
    // The column a query names so, ignoring case; throws ESQLError when none.
    size_t columnIndex(std::string_view name) const;
    bool isNull(size_t column) const;
    std::string text(size_t column) const;
    std::string text(std::string_view name) const { return text(columnIndex(name)); }

private:
    const SqlRawValue& value(size_t column) const;
    void freeOnServer(uint32_t option);
    void fetchBatch();

    SqlConnection& connection_;
    uint32_t handle_ = 0;
    bool allocated_ = false;
    int32_t type_ = 0;
    std::vector<SqlColumn> columns_;
    std::string rowFormat_;
    bool cursorOpen_ = false;
    bool cursorAtEnd_ = false;
    std::deque<std::vector<SqlRawValue>> pending_;
    std::vector<SqlRawValue> row_;
    bool onRow_ = false;
};

}  // namespace sqlclient
