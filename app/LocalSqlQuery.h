#pragma once
#include <cstdint>
#include <string>

namespace app {

// A statement of the engine's local SQL on the tables of a desktop alias.
// Failures raise engine::EEngineError with the engine's status and its account
// of what went wrong.
class LocalSqlQuery {
public:
    std::string DatabaseName;  // the alias
    std::string SQL;

    // Runs a SELECT and keeps the number of rows it finds; any other
    // statement is refused without running.
    void Open();
    // Runs a statement that returns no rows (DELETE) and keeps the number of
    // rows it removed.
    void ExecSQL();
    void Close();

    bool Active() const { return active_; }
    uint32_t RecordCount() const { return active_ ? rows_ : 0; }
    uint32_t RowsAffected() const { return rows_; }

private:
    uint32_t run();

    bool active_ = false;
    uint32_t rows_ = 0;
};

}  // namespace app
