#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace faultra {

// Where the module's own line table places a code offset (address minus
// module instance minus 4096).
struct LineTableHit {
    std::string UnitFile;
    std::string OwnerClass;
    std::string Routine;
    uint32_t SourceLine = 0;
    uint32_t LinesIntoRoutine = 0;
};

// The protection of the table's names, as the module data gives it.
struct LineTableKeys {
    int DataVersion;
    std::string Password;
    bool PasswordOk;
};

// Reads `count` code bytes at a code offset; false when they are unreadable.
using CodeBytesReader = std::function<bool(uint32_t codeOffset, uint8_t* bytes, size_t count)>;

// Where each unit of a table lies, read once from the units' headers, so
// that a look-up decodes only the unit that covers the offset. A table
// damaged part-way keeps the units before the damage.
class LineTableIndex {
public:
    LineTableIndex(const std::string& table, const LineTableKeys& keys);

    struct Unit {
        uint32_t start;
        uint32_t last;
        size_t position;  // of the unit's name in the table
    };
    // The first unit of the table (in stored order) that covers the offset,
    // or null; EReadError when no unit before a damaged part covers it.
    const Unit* unitAt(uint32_t codeOffset) const;

private:
    std::vector<Unit> units_;     // by start
    std::vector<uint32_t> reach_;  // the highest last byte of units_[0..i]
    bool damaged_ = false;
};

// Looks the offset up in the table; nothing when no unit covers it. Damaged
// tables raise EReadError.
std::optional<LineTableHit> LookupLineTable(const std::string& table, const LineTableIndex& index,
                                            uint32_t codeOffset, const LineTableKeys& keys,
                                            const CodeBytesReader& readCode);
std::optional<LineTableHit> LookupLineTable(const std::string& table, uint32_t codeOffset,
                                            const LineTableKeys& keys, const CodeBytesReader& readCode);

// Names below version 500 are XOR-ed with this byte.
constexpr uint8_t OldNameKey = 0x3C;

}  // namespace faultra
