#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// The four questions a foreign debug source answers for a code offset.
class ForeignDebugReader {
public:
    virtual ~ForeignDebugReader() = default;

    // Empty when no unit holds the offset.
    virtual std::string UnitName(uint32_t offset) const = 0;
    // Empty name when none; `into` is the offset past the routine's start.
    virtual std::string RoutineName(uint32_t offset, uint32_t& into) const = 0;
    // 0 when no line is known; `into` is the offset past the line's start.
    virtual uint32_t LineNumber(uint32_t offset, uint32_t& into) const = 0;
    virtual std::string SourceFile(uint32_t offset) const = 0;
};

}  // namespace faultra
