/*
 * Turns an absolute address into a code offset and asks a reader for its unit, routine, line and
 * file, filling one TQXLocationInfo.
 */
#include "DebugInfoSource.h"

namespace faultra {

namespace {
constexpr uint32_t kFirstCodeSection = 4096;
}

uint32_t TQXDebugInfoSource::CodeOffset(uint32_t address) const {
    // Example: instance 0x400000 and address 0x401234 give offset 0x234.
    return address - module_.instance - kFirstCodeSection;
}

bool TQXDebugInfoSource::LocateIn(const ForeignDebugReader& reader, uint32_t address, TQXLocationInfo& info) const {
    uint32_t offset = CodeOffset(address);
    info.UnitText = reader.UnitName(offset);
    // The remaining fields of info stay as they were.
    if (info.UnitText.empty()) return false;
    info.CodeAddress = address;
    uint32_t intoRoutine = 0, intoLine = 0;
    info.Routine = reader.RoutineName(offset, intoRoutine);
    info.SourceLine = static_cast<int32_t>(reader.LineNumber(offset, intoLine));
    info.SourceFile = reader.SourceFile(offset);
    info.Origin = this;
    // offset - intoRoutine is the routine's start, so this counts source lines from the routine's
    // first line.
    info.LinesIntoRoutine = info.SourceLine - static_cast<int32_t>(reader.LineNumber(offset - intoRoutine, intoLine));
    return true;
}

}  // namespace faultra
