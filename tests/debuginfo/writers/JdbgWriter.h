#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// How names are stored in the pool; a name with characters the packed form
// cannot hold is always masked.
enum class JdbgNameForm { Masked, Packed };

// Builds a binary "JDBG" blob: the header, four delta-coded tables and the
// name pool. Names are given as text and stored in the chosen form ("@" names
// in packed form use the "@" marker byte).
class JdbgWriter {
public:
    struct NamedStart {
        uint32_t start;
        std::string name;
    };
    struct Routine {
        uint32_t start;
        std::string first;
        std::string second;  // empty: no second part
    };
    struct Line {
        uint32_t start;
        uint32_t line;
    };

    std::vector<NamedStart> units, sourceFiles;
    std::vector<Routine> routines;
    std::vector<Line> lines;
    JdbgNameForm form = JdbgNameForm::Packed;
    bool withChecksum = true;

    std::vector<uint8_t> Build() const;
};

// The stored forms of one name, for tests of the name decoder.
std::vector<uint8_t> JdbgMaskedName(const std::string& name);
std::vector<uint8_t> JdbgPackedName(const std::string& name);
// A variable-length number: 7 bits a byte, low group first.
void AppendJdbgNumber(std::vector<uint8_t>& out, uint32_t value);
// Sum of the 32-bit words with the checksum field left zero.
uint32_t JdbgChecksum(const std::vector<uint8_t>& blob);

}  // namespace testsupport
