#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/paradox/TableHeader.h"
#include "engine/localsql/Statement.h"

namespace engine::localsql {

// A WHERE condition bound to the fields of one table. A blank field is NULL:
// comparing it gives "unknown", which no row matches, as in SQL; text
// compares without its trailing blanks.
class RecordFilter {
public:
    enum class BindError { None, UnknownField, TypeMismatch };

    // `where` may be empty (every row matches). On an error, `error` names
    // the field and why.
    static std::optional<RecordFilter> Bind(const Condition* where, const engine::paradox::TableHeader& header,
                                            BindError& kind, std::string& error);
    bool matches(const uint8_t* record) const;

private:
    enum class Truth { False, True, Unknown };
    struct Node {
        Condition::Kind kind;
        std::unique_ptr<Node> left, right;
        engine::paradox::Field field;
        bool literalIsText = false;
        std::string text;
        double number = 0;
    };
    static std::unique_ptr<Node> bind(const Condition& c, const engine::paradox::TableHeader& header, BindError& kind,
                                      std::string& error);
    static Truth evaluate(const Node& node, const uint8_t* record);
    static Truth compare(const Node& node, const uint8_t* record);

    std::shared_ptr<const Node> root_;
};

}  // namespace engine::localsql
