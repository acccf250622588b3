#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "TableRecords.h"
#include "engine/paradox/TableWriter.h"

// Keyed tables with one blank or partly blank key, of every key field type:
// for the blank-key tests and as seeds of the engine's fuzz target.
namespace testsupport {

// A key field type with a value for every record number n >= 1, non-blank
// and rising with n (Logical holds two values and rises with n in halves).
struct KeyType {
    const char* name;
    uint8_t code;
    uint8_t sizeByte;
    void (*value)(uint8_t* field, int n, int records);
};
const std::vector<KeyType>& KeyTypes();
const KeyType& KeyTypeNamed(const char* name);

struct TableLevel {
    int number;
    uint8_t fileVersion;
};
const std::vector<TableLevel>& TableLevels();  // 3, 4 and 7
bool AllowedAt(const KeyType& type, const TableLevel& level);

// The key's fields and, after them, a Money field as the pharmacy's tables
// have. Records are made in key order; the bytes [blankFrom, blankFrom +
// blankLength) of one of them are then zeroed where it stands, as a writer
// that died would leave them.
struct KeyShape {
    std::string name;
    std::vector<const KeyType*> key;
    unsigned blankFrom, blankLength;
    unsigned recordSize() const;
    unsigned keyLength() const { return recordSize() - 8; }
};
// The blank field alone, first of a composite key, and last of one (the
// composite's other field keeps the keys apart).
std::vector<KeyShape> ShapesBlanking(const KeyType& type);

// 1 KiB blocks.
engine::paradox::NewTable DescribeTable(const KeyShape& shape, const TableLevel& level);
std::vector<Record> MakeRecords(const KeyShape& shape, int count);
// Records a 1 KiB block holds.
int RecordsPerBlock(const KeyShape& shape);

}  // namespace testsupport
