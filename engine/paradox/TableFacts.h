#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/paradox/Finding.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// The ten facts that the table-properties record carries.
struct TableFacts {
    uint16_t fields = 0;
    uint16_t recordSize = 0;
    uint16_t indexes = 0;            // the primary index (when present) plus each secondary one
    uint16_t validityChecks = 0;     // from the .VAL
    uint16_t referentialChecks = 0;  // from the .VAL
    uint16_t restructureVersion = 0; // header byte 0x2E, shared with .VAL and .Xnn
    uint16_t auxPasswords = 0;
    uint16_t codePage = 0;           // 0 for level 3 tables, which do not record one
    uint16_t tableLevel = 0;         // 3, 4, 5 or 7
    uint16_t blockSize = 0;          // bytes
    TableHeader header;
};

enum class FactsResult { Ok, NotFound, InUse, NotATable, ReadError };

FactsResult ReadTableFacts(const std::string& tablePath, TableFacts& facts);

}  // namespace engine::paradox
