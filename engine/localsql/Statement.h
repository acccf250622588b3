#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::localsql {

// A condition of a WHERE clause, as written.
struct Condition {
    enum class Kind { And, Or, Not, IsNull, IsNotNull, Equal, NotEqual };
    Kind kind;
    std::unique_ptr<Condition> left, right;  // And, Or; Not uses left
    std::string field;                       // the comparisons and null tests
    bool literalIsText = false;
    std::string text;  // a text literal, quotes removed
    double number = 0;
};

struct Statement {
    enum class Kind { Select, Delete };
    Kind kind;
    std::string table;
    std::unique_ptr<Condition> where;  // empty: every row
};

// Parses the statements the local SQL runs:
//   SELECT * FROM table [WHERE condition]    DELETE FROM table [WHERE condition]
// Conditions: parentheses, OR, AND, NOT, `field IS [NOT] NULL`, and `field =`
// or `field <>` a 'text' (quotes doubled inside) or a number. Keywords and
// names in any case; names may be "quoted". On an error, `error` says where.
std::optional<Statement> ParseStatement(const std::string& text, std::string& error);

}  // namespace engine::localsql
