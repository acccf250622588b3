#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/paradox/TableWriter.h"

// The records of a table as its block chain holds them, for comparing a
// table before and after an operation.
namespace testsupport {

using Record = std::vector<uint8_t>;

std::vector<Record> ChainRecords(const std::string& tablePath);
// Where each of them starts in the file, in the same order.
std::vector<uint64_t> ChainRecordOffsets(const std::string& tablePath);

// The same records ordered as the table's key orders them (stable: records
// with equal keys keep their order). Unkeyed tables keep chain order.
std::vector<Record> InKeyOrder(const std::string& tablePath, std::vector<Record> records);

int VerifyLevel(const std::string& tablePath);

// Writes a table with these records, in this order, keyed on its first
// `keyFields` fields when that is not 0 (with its .PX).
void WriteTable(const std::string& tablePath, const engine::paradox::NewTable& table, unsigned keyFields,
                const std::vector<Record>& records);
// The same with `count` records made one at a time into a buffer of the
// record size, for tables too large to hold.
void WriteTable(const std::string& tablePath, const engine::paradox::NewTable& table, unsigned keyFields, size_t count,
                const std::function<void(size_t index, uint8_t* record)>& make);

}  // namespace testsupport
