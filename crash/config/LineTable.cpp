/*
 * Decodes a packed line table that maps a code offset to a unit, class, routine and line.
 * LineTableIndex scans the table once, skipping each unit's records, and keeps every non-empty
 * unit's offset range and stored position, sorted by start, with a running maximum of range ends.
 * LookupLineTable finds the unit owning an offset through the index, then replays that unit's step
 * records from its header's first line and start offset until a step spans the offset. How names
 * are stored depends on DataVersion: XOR with a fixed key before 500, a password cipher from 500,
 * and Base64 behind "?" when the password is not known.
 */
#include "crash/config/LineTable.h"

#include <algorithm>

#include "crash/config/ByteStream.h"
#include "crash/config/ModuleOptions.h"
#include "crash/config/NameCipher.h"
#include "base/Base64.h"

namespace faultra {
namespace {

std::string ReadNamePart(ByteReader& stream, size_t length, const LineTableKeys& keys) {
    std::string bytes = stream.Bytes(length);
    if (keys.DataVersion < 500) {
        for (char& c : bytes) c = static_cast<char>(c ^ OldNameKey);
    } else if (keys.PasswordOk) {
        DecipherBytes(bytes, keys.Password);
    } else {
        // Without a usable password the bytes stay unreadable, so they are shown as Base64 behind
        // "?" rather than as raw bytes.
        return "?" + base::EncodeBase64(bytes);
    }
    return bytes;
}

std::string ReadEncodedName(ByteReader& stream, const LineTableKeys& keys) {
    const uint8_t length = stream.U8();
    // From version 502, a set high bit in the length byte means another part follows, joined with
    // a dot; for example, 0x85 reads five bytes and then a further name.
    const bool joined = keys.DataVersion >= 502 && (length & 0x80);
    std::string name = ReadNamePart(stream, joined ? length & 0x7F : length, keys);
    if (joined) name += "." + ReadEncodedName(stream, keys);
    return name;
}

void SkipEncodedName(ByteReader& stream, const LineTableKeys& keys) {
    const uint8_t length = stream.U8();
    const bool joined = keys.DataVersion >= 502 && (length & 0x80);
    stream.Skip(joined ? length & 0x7F : length);
    if (joined) SkipEncodedName(stream, keys);
}

// Older formats name Pascal units without their extension; this runtime's
// own format stores file names whole, and some have no extension (C++ headers).
std::string ReadUnitName(ByteReader& stream, const LineTableKeys& keys) {
    std::string unit = ReadEncodedName(stream, keys);
    // A name that could not be deciphered gets "p" inserted after its first character; only
    // readable names without a dot get ".pas", and only in formats older than CurrentDataVersion.
    if (!keys.PasswordOk)
        unit.insert(unit.empty() ? 0 : 1, "p");
    else if (unit.find('.') == std::string::npos && keys.DataVersion < CurrentDataVersion)
        unit += ".pas";
    return unit;
}

struct UnitHeader {
    uint32_t firstLine, start, size, recordBytes;
};

UnitHeader ReadUnitHeader(ByteReader& stream) {
    UnitHeader header;
    header.firstLine = stream.U32();
    header.start = stream.U32();
    header.size = stream.U32();
    header.recordBytes = stream.U32();
    return header;
}

struct Step {
    bool newRoutine;
    int32_t line;
    uint32_t offset;
};

// One is added and the low 16 bits are taken as signed: stored 0 gives +1, 0xFFFE gives -1 and
// 0xFFFF gives 0.
int32_t SignedLineStep(uint32_t stored) { return static_cast<int16_t>(static_cast<uint16_t>(stored + 1)); }

Step ReadStep(ByteReader& stream, int dataVersion) {
    const uint8_t flag = stream.U8();
    // One byte with bit 0 clear is a plain step: line +1 to +4 and offset +1 to +32; for example,
    // 0x46 gives line +2 and offset +4.
    if ((flag & 1) == 0) return {false, (flag >> 6) + 1, ((flag >> 1) & 31) + 1u};
    // Bits 0 set and 1 clear give a one-byte routine start, with line and offset each from +1 to
    // +8.
    if ((flag & 2) == 0) return {true, (flag >> 5) + 1, ((flag >> 2) & 7) + 1u};
    const bool newRoutine = (flag & 4) != 0;
    if ((flag & 8) == 0) {
        const uint16_t word = static_cast<uint16_t>(flag | stream.U8() << 8);
        // A two-byte step, with bit 2 marking a routine start, gives line +1 to +32 and offset +1
        // to +128.
        return {newRoutine, (word >> 11) + 1, ((word >> 4) & 127) + 1u};
    }
    uint32_t value = flag;
    for (int shift = 8; shift < 32; shift += 8) value |= uint32_t{stream.U8()} << shift;
    // A four-byte step equal to this marker (version 423 and later) is followed by two 16-bit
    // fields holding the line step and the offset step.
    if ((value >> 4) == 0x0FFEFFFE && dataVersion >= 423) {
        const uint16_t line = stream.U16();
        const uint16_t offset = stream.U16();
        return {newRoutine, SignedLineStep(line), offset + 1u};
    }
    const uint32_t offsetField = value >> 20;
    // In the four-byte form the line step may be negative, and the 12-bit offset field 0xFFF
    // stands for a zero offset step.
    return {newRoutine, SignedLineStep((value >> 4) & 0xFFFF), offsetField == 0xFFF ? 0 : offsetField + 1};
}

// The routine in force while a unit's records are decoded.
struct RoutineState {
    std::string routine, ownerClass, previousClass;
    uint32_t startLine = 0;
    std::optional<uint32_t> start, latestStart;
};

bool StartsWithFramePrologue(uint32_t start, const CodeBytesReader& readCode) {
    uint8_t bytes[3] = {};
    // No code reader, or a failed read, counts as no prologue, so the routine's start line is
    // lowered.
    if (!readCode || !readCode(start, bytes, 3)) return false;
    return (bytes[0] == 0x55 && bytes[1] == 0x8B && bytes[2] == 0xEC) || bytes[0] == 0x53;
}

LineTableHit Hit(const std::string& unit, const RoutineState& state, uint32_t line, const CodeBytesReader& readCode) {
    LineTableHit hit{unit, state.ownerClass, state.routine, line, 0};
    // With no routine start yet in the unit, LinesIntoRoutine stays 0.
    if (!state.latestStart) return hit;
    uint32_t startLine = state.startLine;
    if (state.routine == "Finalization" ||
        (state.routine != "Initialization" && state.start && !StartsWithFramePrologue(*state.start, readCode)))
        --startLine;
    hit.LinesIntoRoutine = line > startLine ? line - startLine : 0;
    return hit;
}

void SplitRoutineName(std::string name, RoutineState& state, std::string& routine, std::string& ownerClass) {
    // A leading dot reuses the last class named; "TForm1.Click" followed by ".Close" puts both
    // routines in TForm1.
    if (!name.empty() && name[0] == '.') {
        ownerClass = state.previousClass;
        name.erase(0, 1);
    } else if (const size_t dot = name.find('.'); dot != std::string::npos) {
        ownerClass = name.substr(0, dot);
        name.erase(0, dot + 1);
    } else {
        ownerClass.clear();
    }
    if (!name.empty() && name[0] == '@') name[0] = '_';
    if (!ownerClass.empty()) state.previousClass = ownerClass;
    routine = name;
}

}  // namespace

LineTableIndex::LineTableIndex(const std::string& table, const LineTableKeys& keys) {
    ByteReader stream(table);
    try {
        // Formats from 405 to 499 begin with a length-prefixed block, which is skipped.
        if (keys.DataVersion > 404 && keys.DataVersion < 500) stream.Skip(stream.U32());
        const uint32_t unitCount = stream.U32();
        for (uint32_t unitIndex = 0; unitIndex < unitCount; ++unitIndex) {
            const size_t position = stream.Position();
            SkipEncodedName(stream, keys);
            const UnitHeader header = ReadUnitHeader(stream);
            stream.Skip(header.recordBytes);
            // An empty unit covers nothing.
            if (header.size != 0) units_.push_back({header.start, header.start + header.size - 1, position});
        }
    } catch (const EReadError&) {
        // The units read before the damage stay usable; unitAt throws only when none of them
        // covers the offset, since its unit may lie past the damage.
        damaged_ = true;
    }
    // Stored order decides between overlapping units: keep it among equal starts.
    std::stable_sort(units_.begin(), units_.end(), [](const Unit& a, const Unit& b) { return a.start < b.start; });
    reach_.reserve(units_.size());
    // `reach_[i]` is the furthest end among units 0 to i, so the backward scan in unitAt can stop
    // once no earlier unit reaches the offset.
    for (const Unit& unit : units_) reach_.push_back(reach_.empty() || unit.last > reach_.back() ? unit.last : reach_.back());
}

const LineTableIndex::Unit* LineTableIndex::unitAt(uint32_t offset) const {
    const auto after = std::upper_bound(units_.begin(), units_.end(), offset,
                                        [](uint32_t value, const Unit& unit) { return value < unit.start; });
    const Unit* first = nullptr;
    // For example, units [0,99], [50,60] and [70,80] have reach 99, 99 and 99; offset 75 finds
    // [70,80] and [0,99], and the one stored first wins.
    for (size_t i = static_cast<size_t>(after - units_.begin()); i > 0 && reach_[i - 1] >= offset; --i) {
        const Unit& unit = units_[i - 1];
        if (unit.last >= offset && (!first || unit.position < first->position)) first = &unit;
    }
    if (!first && damaged_) throw EReadError("Line table is damaged before the unit of this offset.");
    return first;
}

std::optional<LineTableHit> LookupLineTable(const std::string& table, const LineTableIndex& index, uint32_t offset,
                                            const LineTableKeys& keys, const CodeBytesReader& readCode) {
    const LineTableIndex::Unit* found = index.unitAt(offset);
    if (!found) return std::nullopt;
    ByteReader stream(table);
    stream.Skip(found->position);
    const std::string unit = ReadUnitName(stream, keys);
    const UnitHeader header = ReadUnitHeader(stream);
    // The records end where the header says, whatever the step bytes would suggest.
    const size_t recordsEnd = stream.Position() + header.recordBytes;
    uint32_t line = header.firstLine, current = header.start;
    RoutineState state;
    bool routineSeen = false;
    std::string routine, ownerClass;  // the names a record read, in force from its end on
    while (stream.Position() < recordsEnd) {
        const Step step = ReadStep(stream, keys.DataVersion);
        const uint32_t newLine = line + step.line;
        const uint32_t next = current + step.offset;
        if (step.newRoutine) {
            // A routine start's name follows its step bytes, so it must be read here, before the
            // range test, to keep the stream in order.
            state.latestStart = next;
            SplitRoutineName(ReadEncodedName(stream, keys), state, routine, ownerClass);
            // Code before a unit's first routine start belongs to that routine.
            if (!routineSeen) {
                state.routine = routine;
                state.ownerClass = ownerClass;
                routineSeen = true;
            }
        }
        // The hit uses the line in force before this step, and the routine names that were in
        // force before this step's routine start.
        if (offset >= current && offset < next) return Hit(unit, state, line, readCode);
        line = newLine;
        current = next;
        if (step.newRoutine) {
            // The names just read take effect only from this step's end offset, which matches the
            // range test above.
            state.routine.swap(routine);
            state.ownerClass.swap(ownerClass);
            state.startLine = newLine;
            state.start = next;
        }
    }
    // Past the last record, the final line covers offsets up to the unit's last offset.
    if (offset >= current && offset <= found->last) return Hit(unit, state, line, readCode);
    return std::nullopt;
}

std::optional<LineTableHit> LookupLineTable(const std::string& table, uint32_t offset, const LineTableKeys& keys,
                                            const CodeBytesReader& readCode) {
    // This builds the index on every call, which scans every unit header; repeated lookups should
    // build one index and pass it in.
    return LookupLineTable(table, LineTableIndex(table, keys), offset, keys, readCode);
}

}  // namespace faultra
