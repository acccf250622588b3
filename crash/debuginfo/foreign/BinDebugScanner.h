#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ByteView.h"
#include "ForeignDebugReader.h"

namespace faultra {

// Reads the compact binary "JDBG" debug format: a header, four tables of
// delta-coded variable-length numbers and a pool of stored names. Lines and
// routines are decoded once, on first use.
class TQXBinDebugScanner : public ForeignDebugReader {
public:
    explicit TQXBinDebugScanner(std::vector<uint8_t> data);

    bool ValidFormat() const { return valid_; }

    std::string UnitName(uint32_t offset) const override;
    std::string RoutineName(uint32_t offset, uint32_t& into) const override;
    uint32_t LineNumber(uint32_t offset, uint32_t& into) const override;
    std::string SourceFile(uint32_t offset) const override;

private:
    struct NamedStart {
        uint32_t start;
        std::string name;
    };
    struct LineEntry {
        uint32_t start;
        uint32_t line;
    };
    struct RoutineEntry {
        uint32_t start;
        uint32_t firstName;
        uint32_t secondName;
    };
    // The last entry of a starts-and-names table that starts at or before `offset`.
    std::optional<NamedStart> LastNamedEntry(uint32_t table, uint32_t offset) const;
    std::optional<uint32_t> UnitStart(uint32_t offset) const;
    std::string Name(uint32_t index) const;
    const std::vector<LineEntry>& Lines() const;
    const std::vector<RoutineEntry>& Routines() const;

    std::vector<uint8_t> data_;
    ByteView view_;
    bool valid_ = false;
    uint32_t unitTable_ = 0, sourceTable_ = 0, routineTable_ = 0, lineTable_ = 0, namePool_ = 0;
    mutable std::optional<std::vector<LineEntry>> lines_;
    mutable std::optional<std::vector<RoutineEntry>> routines_;
};

}  // namespace faultra
