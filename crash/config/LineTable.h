#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// Looks the offset up in the table; nothing when no unit covers it. Damaged
// tables raise EReadError.
std::optional<LineTableHit> LookupLineTable(const std::string& table, uint32_t codeOffset,
                                            const LineTableKeys& keys, const CodeBytesReader& readCode);

// Names below version 500 are XOR-ed with this byte.
constexpr uint8_t OldNameKey = 0x3C;

}  // namespace faultra
