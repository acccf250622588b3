#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/paradox/FileReader.h"
#include "engine/paradox/Finding.h"
#include "engine/paradox/HeaderLayout.h"

namespace engine::paradox {

struct Field {
    uint8_t type = 0;
    uint8_t sizeByte = 0;
    unsigned width = 0;  // bytes in a record
    unsigned offset = 0; // within a record
    std::string name;
};

// The header of any file of a family (.DB, .PX, .Xnn, .Ynn). Offsets are those
// of the file; names in comments are what the bytes mean.
struct TableHeader {
    uint16_t recordSize = 0;
    uint16_t headerSize = 0;
    uint8_t fileType = 0;
    uint8_t blockSizeCode = 0;
    uint32_t numRecords = 0;
    uint16_t usedBlocks = 0;
    uint16_t totalBlocks = 0;
    uint16_t firstBlock = 0;
    uint16_t lastBlock = 0;
    uint8_t modifiedFlags1 = 0;
    uint8_t indexFieldNumber = 0;
    uint16_t indexRoot = 0;
    uint8_t indexLevels = 0;
    uint16_t numFields = 0;
    uint16_t keyFields = 0;
    uint32_t encryption1 = 0;
    uint8_t sortOrder = 0;
    uint8_t modifiedFlags2 = 0;
    uint8_t indexLink = 0;     // 0x2C: ties a .PX or .Ynn to its parent's change count
    uint8_t changeCount1 = 0;  // 0x2D
    uint8_t changeCount2 = 0;  // 0x2E: restructure version, shared with .VAL
    uint8_t secondaryLink = 0;  // 0x2F: ties a .Xnn to its table's change count
    uint8_t writeProtected = 0;
    uint8_t fileVersion = 0;
    uint8_t auxPasswords = 0;
    uint32_t autoIncrement = 0;
    uint16_t firstFreeBlock = 0;
    uint8_t indexUpdateRequired = 0;
    uint32_t encryption2 = 0;
    uint32_t cipherKey = 0;  // the one of the two that enciphers the blocks; 0: plain
    uint16_t codePage = 0;
    std::vector<Field> fields;
    std::string tableName;
    std::string sortOrderName;

    // 3 (3.0 and 3.5), 4, 5 or 7; 0 for an unknown version byte.
    int level() const;
    unsigned blockSize() const { return blockSizeCode * 1024u; }
    bool isTable() const { return fileType == kKeyedTable || fileType == kUnkeyedTable; }
    bool hasExtendedHeader() const;
    size_t descriptorsStart() const;  // where the field descriptors begin
    bool encrypted() const { return cipherKey != 0; }
    unsigned keyLength() const;
    uint64_t blockOffset(uint32_t block) const { return headerSize + uint64_t(block - 1) * blockSize(); }
};

// Reads a header in three steps: decodes the fixed values, validates them,
// then reads and checks the field list. Problems become findings under
// `check`; the result is empty when nothing after the header can be trusted
// to be read.
std::optional<TableHeader> ReadHeader(FileReader& file, Findings& findings, const std::string& check);

// The name of a table level as the user knows it: "3.0", "3.5", "4", "5", "7".
std::string LevelName(uint8_t fileVersion);

}  // namespace engine::paradox
