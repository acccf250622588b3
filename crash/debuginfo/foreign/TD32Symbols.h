/*
 * Declares one record type per kept symbol kind. Each is tagged with the raw record type in
 * symbolType, and the parser fills its fields from fixed offsets in the record. The virtual
 * destructor lets the parser own the records through base pointers. The shared bases let a look-up
 * recognise a whole family with dynamic_cast.
 */
#pragma once
#include <cstdint>

namespace faultra {

// The symbol records of the TD32 aligned-symbols subsection that are kept.
// Only the routine symbols are consulted by the look-ups; the others are
// recorded so that the list reflects the file.
struct TQXSymbolInfo {
    explicit TQXSymbolInfo(uint16_t type) : symbolType(type) {}
    virtual ~TQXSymbolInfo() = default;
    uint16_t symbolType;
};

struct TQXConstantSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t typeIndex = 0, nameIndex = 0, value = 0;
};

struct TQXUdtSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t typeIndex = 0;
    uint16_t properties = 0;
    uint32_t nameIndex = 0;
};

struct TQXObjNameSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t signature = 0, nameIndex = 0;
};

// Shared by local data, global data and public records, which the parser reads from the same
// offsets.
struct TQXDataSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t offset = 0, typeIndex = 0, nameIndex = 0;
};
struct TQXLDataSymbolInfo : TQXDataSymbolInfo {
    using TQXDataSymbolInfo::TQXDataSymbolInfo;
};
struct TQXGDataSymbolInfo : TQXDataSymbolInfo {
    using TQXDataSymbolInfo::TQXDataSymbolInfo;
};
struct TQXPublicSymbolInfo : TQXDataSymbolInfo {
    using TQXDataSymbolInfo::TQXDataSymbolInfo;
};

struct TQXProcSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t size = 0, offset = 0, nameIndex = 0;
};
struct TQXLocalProcSymbolInfo : TQXProcSymbolInfo {
    using TQXProcSymbolInfo::TQXProcSymbolInfo;
};
struct TQXGlobalProcSymbolInfo : TQXProcSymbolInfo {
    using TQXProcSymbolInfo::TQXProcSymbolInfo;
};

// Has a size and an offset like a routine, but does not derive from TQXProcSymbolInfo, so the
// routine look-up passes it by.
struct TQXWithSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t size = 0, offset = 0, nameIndex = 0;
};

struct TQXLabelSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t offset = 0, nameIndex = 0;
};

struct TQXVftPathSymbolInfo : TQXSymbolInfo {
    using TQXSymbolInfo::TQXSymbolInfo;
    uint32_t offset = 0, rootIndex = 0, pathIndex = 0;
};

}  // namespace faultra
