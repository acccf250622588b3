#pragma once
#include <string>
#include <vector>

#include "engine/paradox/FieldType.h"
#include "engine/paradox/TableWriter.h"

// Shorthands for the demo tables' layouts.
namespace demo::columns {

using Column = engine::paradox::NewTable::Column;

inline Column Alpha(const std::string& name, uint8_t size) { return {engine::paradox::kAlpha, size, name}; }
inline Column Number(const std::string& name) { return {engine::paradox::kNumber, 8, name}; }
inline Column Money(const std::string& name) { return {engine::paradox::kCurrency, 8, name}; }
inline Column Date(const std::string& name) { return {engine::paradox::kDate, 4, name}; }
inline Column Short(const std::string& name) { return {engine::paradox::kShort, 2, name}; }
inline Column Long(const std::string& name) { return {engine::paradox::kLong, 4, name}; }
inline Column AutoInc(const std::string& name) { return {engine::paradox::kAutoInc, 4, name}; }
inline Column Logical(const std::string& name) { return {engine::paradox::kLogical, 1, name}; }
inline Column Time(const std::string& name) { return {engine::paradox::kTime, 4, name}; }
inline Column Timestamp(const std::string& name) { return {engine::paradox::kTimestamp, 8, name}; }

// Table levels as the header's version byte gives them.
constexpr uint8_t kLevel4 = 0x09, kLevel5 = 0x0A, kLevel7 = 0x0C;

// A table of this level keyed on its first `keyFields` columns; blocks of
// `blockKb` KiB.
inline engine::paradox::NewTable Layout(uint8_t level, uint16_t keyFields, std::vector<Column> columns, uint8_t blockKb = 4) {
    engine::paradox::NewTable table;
    table.columns = std::move(columns);
    table.keyFields = keyFields;
    table.fileVersion = level;
    table.blockSizeCode = blockKb;
    return table;
}

}  // namespace demo::columns
