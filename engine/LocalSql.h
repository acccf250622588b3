#pragma once
#include <cstdint>
#include <string>

namespace engine {

// The engine's local SQL on desktop tables (localsql/Statement.h has the
// grammar). A table is named without or with its extension, in any case.
// SELECT sets `rowCount` to the number of matching rows. DELETE removes them
// all or none, rewriting the table with its .PX and maintained secondary
// indexes, and sets `rowCount` to the rows removed; it refuses a table whose
// block chain is broken (a rebuild comes first).
uint16_t RunLocalSql(const char* alias, const char* statement, uint32_t* rowCount);
uint16_t RunLocalSqlInFolder(const std::string& folder, const char* statement, uint32_t* rowCount);

// Why the last failed statement failed, naming the field, table or position.
const std::string& LastSqlError();

}  // namespace engine
