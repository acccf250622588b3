/*
 * Binds a parsed WHERE tree to the fields of one table and then tests raw records against it. Bind
 * resolves each field name once, copies the literal into the node and rejects type mismatches, so
 * evaluation needs no name lookups. matches runs a three-valued evaluation and accepts a row only
 * when the result is True. root_ is a shared_ptr, so copies of a filter share one bound tree.
 */
#include "engine/localsql/RecordFilter.h"

#include <cstring>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FieldType.h"

namespace engine::localsql {

namespace {

// Only fields of these types can be compared with a numeric literal.
bool IsNumeric(uint8_t type) {
    using namespace engine::paradox;
    return type == kShort || type == kLong || type == kAutoInc || type == kNumber || type == kCurrency;
}

// Stored doubles are big-endian, positives with the sign bit set, negatives
// with every bit inverted, so that their bytes sort like their values.
double DecodeDouble(const uint8_t* p) {
    // The eight bytes are assembled big-endian.
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
    // If the top bit is set, the value is positive and only that bit is cleared: stored
    // C000000000000000 gives 4000000000000000, which is 2.0. Otherwise every bit is inverted:
    // stored 3FEFFFFFFFFFFFFF gives C010000000000000, which is -4.0.
    bits = (bits >> 63) ? bits & ~(uint64_t(1) << 63) : ~bits;
    double value;
    // memcpy reinterprets the 64-bit pattern as a double.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double NumberOf(const engine::paradox::Field& field, const uint8_t* value) {
    // Number and Currency fields are stored doubles; the other numeric types are integers read at
    // the field's width.
    if (field.type == engine::paradox::kNumber || field.type == engine::paradox::kCurrency) return DecodeDouble(value);
    return double(engine::paradox::ReadRecordInt(value, field.width));
}

std::string TrimmedText(const uint8_t* value, size_t width) {
    // The text stops at the first NUL within the width.
    std::string text(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), width));
    // For an all-space value, find_last_not_of returns npos, and npos + 1 wraps to 0, so the text
    // becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

std::optional<RecordFilter> RecordFilter::Bind(const Condition* where, const engine::paradox::TableHeader& header,
                                               BindError& kind, std::string& error) {
    // `kind` is reset even on success. A null `where` gives a filter with no root, which matches
    // every row.
    kind = BindError::None;
    RecordFilter filter;
    if (where) {
        auto root = bind(*where, header, kind, error);
        if (!root) return std::nullopt;
        filter.root_ = std::move(root);
    }
    return filter;
}

std::unique_ptr<RecordFilter::Node> RecordFilter::bind(const Condition& c, const engine::paradox::TableHeader& header,
                                                       BindError& kind, std::string& error) {
    auto node = std::make_unique<Node>();
    node->kind = c.kind;
    // Logical nodes bind the left child and then the right if one exists (Not has none). The first
    // failure returns null up the recursion with `kind` and `error` set by the failing leaf.
    if (c.kind == Condition::Kind::And || c.kind == Condition::Kind::Or || c.kind == Condition::Kind::Not) {
        node->left = bind(*c.left, header, kind, error);
        if (!node->left) return nullptr;
        if (c.right) {
            node->right = bind(*c.right, header, kind, error);
            if (!node->right) return nullptr;
        }
        return node;
    }
    const engine::paradox::Field* field = nullptr;
    // There is no break, so if several fields match under SameName, the last one wins.
    for (const engine::paradox::Field& f : header.fields)
        if (engine::paradox::SameName(f.name, c.field)) field = &f;
    if (!field) {
        kind = BindError::UnknownField;
        error = "campo desconhecido: " + c.field;
        return nullptr;
    }
    node->field = *field;
    node->literalIsText = c.literalIsText;
    node->text = c.text;
    node->number = c.number;
    // The type checks apply only to = and <>; IS [NOT] NULL accepts a field of any type.
    const bool comparison = c.kind == Condition::Kind::Equal || c.kind == Condition::Kind::NotEqual;
    if (comparison && c.literalIsText && field->type != engine::paradox::kAlpha) {
        kind = BindError::TypeMismatch;
        error = "o campo " + field->name + " não é texto e não pode ser comparado com '" + c.text + "'";
        return nullptr;
    }
    if (comparison && !c.literalIsText && !IsNumeric(field->type)) {
        kind = BindError::TypeMismatch;
        error = "o campo " + field->name + " não é numérico e não pode ser comparado com um número";
        return nullptr;
    }
    return node;
}

bool RecordFilter::matches(const uint8_t* record) const { return !root_ || evaluate(*root_, record) == Truth::True; }

RecordFilter::Truth RecordFilter::evaluate(const Node& node, const uint8_t* record) {
    switch (node.kind) {
    case Condition::Kind::And:
    case Condition::Kind::Or: {
        // Either side alone decides when it is false (AND) or true (OR).
        const Truth decisive = node.kind == Condition::Kind::And ? Truth::False : Truth::True;
        const Truth a = evaluate(*node.left, record);
        if (a == decisive) return a;
        const Truth b = evaluate(*node.right, record);
        if (b == decisive) return b;
        if (a == Truth::Unknown || b == Truth::Unknown) return Truth::Unknown;
        // Neither side is decisive or Unknown here, so both hold the same value and `a` is that
        // value.
        return a;
    }
    case Condition::Kind::Not: {
        const Truth a = evaluate(*node.left, record);
        // NOT keeps Unknown as Unknown.
        return a == Truth::Unknown ? a : a == Truth::True ? Truth::False : Truth::True;
    }
    case Condition::Kind::IsNull:
    case Condition::Kind::IsNotNull: {
        // A field whose bytes are all zero is blank, which is NULL.
        const bool blank = engine::paradox::AllZero(record + node.field.offset, node.field.width);
        return blank == (node.kind == Condition::Kind::IsNull) ? Truth::True : Truth::False;
    }
    case Condition::Kind::Equal:
    case Condition::Kind::NotEqual: return compare(node, record);
    }
    return Truth::Unknown;
}

RecordFilter::Truth RecordFilter::compare(const Node& node, const uint8_t* record) {
    const uint8_t* value = record + node.field.offset;
    // A blank field makes both = and <> Unknown, so neither comparison matches the row.
    if (engine::paradox::AllZero(value, node.field.width)) return Truth::Unknown;
    // The literal is trimmed too, so 'abc  ' equals a stored "abc".
    const bool equal = node.literalIsText ? TrimmedText(value, node.field.width) ==
                                                TrimmedText(reinterpret_cast<const uint8_t*>(node.text.data()), node.text.size())
                                          : NumberOf(node.field, value) == node.number;
    return equal == (node.kind == Condition::Kind::Equal) ? Truth::True : Truth::False;
}

}  // namespace engine::localsql
