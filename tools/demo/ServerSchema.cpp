/*
 * Builds the server's SQL script from the demo catalogue: each table not marked Missing becomes
 * one CREATE TABLE named by RelationName, its columns mapped by SqlType, and for WithPrimaryKey
 * tables the first keyFields columns are NOT NULL and form the primary key. One COMMIT closes the
 * script.
 */
#include "tools/demo/ServerSchema.h"

#include <cctype>
#include <stdexcept>

#include "base/AsciiCase.h"
#include "engine/paradox/FieldType.h"

namespace demo {

namespace {

std::string SqlType(const engine::paradox::NewTable::Column& column) {
    switch (column.type) {
    // Sized by the column's size byte: an Alpha of 20 becomes VARCHAR(20).
    case engine::paradox::kAlpha: return "VARCHAR(" + std::to_string(column.sizeByte) + ")";
    case engine::paradox::kNumber: return "DOUBLE PRECISION";
    case engine::paradox::kCurrency: return "NUMERIC(15,2)";
    case engine::paradox::kDate: return "DATE";
    case engine::paradox::kShort: return "SMALLINT";
    case engine::paradox::kLong:
    case engine::paradox::kAutoInc: return "INTEGER";
    case engine::paradox::kLogical: return "BOOLEAN";
    case engine::paradox::kTime: return "TIME";
    case engine::paradox::kTimestamp: return "TIMESTAMP";
    }
    // Reached for a type that none of the cases list.
    throw std::invalid_argument("no SQL type for the field " + column.name);
}

}  // namespace

// Cuts at the last dot only: A.B.DB gives A.B, and a name without a dot is kept whole.
std::string RelationName(const std::string& fileName) { return base::UpperAscii(fileName.substr(0, fileName.find_last_of('.'))); }

std::string ServerSchema(const std::vector<DemoTable>& tables) {
    std::string sql = "-- The pharmacy's server database: the relations whose primary keys the\n"
                      "-- blank-key purge reads. Written by mendora-demo.\n";
    for (const DemoTable& table : tables) {
        if (table.server == ServerTable::Missing) continue;
        const auto& columns = table.layout.columns;
        sql += "\nCREATE TABLE " + RelationName(table.fileName) + " (";
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += i ? ",\n  " : "\n  ";
            sql += base::UpperAscii(columns[i].name) + " " + SqlType(columns[i]);
            if (table.server == ServerTable::WithPrimaryKey && i < table.layout.keyFields) sql += " NOT NULL";
        }
        // With no key fields the table gets no PRIMARY KEY clause.
        if (table.server == ServerTable::WithPrimaryKey && table.layout.keyFields) {
            sql += ",\n  PRIMARY KEY (";
            for (size_t i = 0; i < table.layout.keyFields; ++i) sql += (i ? ", " : "") + base::UpperAscii(columns[i].name);
            sql += ")";
        }
        sql += ");\n";
    }
    return sql + "COMMIT;\n";
}

}  // namespace demo
