/*
 * Encodes units of line rows into a table: per unit its name, a header and a stream of records,
 * each advancing the current line and code offset and possibly opening a routine whose name
 * follows it. WriteLineTable finds each change of position, WriteStep splits steps no single
 * record can carry, and WriteRecord picks the shortest form that fits.
 */
#include "crash/config/LineTableWriter.h"

#include <algorithm>

#include "crash/config/ByteStream.h"
#include "crash/config/NameCipher.h"

namespace faultra {
namespace {

// Keeps a part's length within seven bits, leaving 0x80 of the length byte free to flag a
// following part.
constexpr size_t LongestNamePart = 127;

void WriteNamePart(ByteWriter& out, std::string part, bool anotherFollows, const std::string& password) {
    part.resize(std::min(part.size(), LongestNamePart));
    EncipherBytes(part, password);
    out.U8(static_cast<uint8_t>(part.size() | (anotherFollows ? 0x80 : 0)));
    out.Bytes(part);
}

// A routine "Class.Method" is stored as two names joined by the reader.
void WriteRoutineName(ByteWriter& out, const std::string& name, const std::string& password) {
    const size_t dot = name.find('.');
    // Without a dot, or with a leading one, the name is stored whole; only the first dot splits,
    // so "A.B.C" gives "A" and "B.C".
    if (dot == std::string::npos || dot == 0) return WriteNamePart(out, name, false, password);
    WriteNamePart(out, name.substr(0, dot), true, password);
    WriteNamePart(out, name.substr(dot + 1), false, password);
}

// One record; steps must fit its forms (line -32768..32767 after the
// record's own +1 bias, offset 0..65536).
void WriteRecord(ByteWriter& out, int32_t lineStep, uint32_t offsetStep, bool newRoutine) {
    const uint32_t routineBit = newRoutine ? 4 : 0;
    if (!newRoutine && lineStep >= 1 && lineStep <= 4 && offsetStep >= 1 && offsetStep <= 32)
        return out.U8(static_cast<uint8_t>((lineStep - 1) << 6 | (offsetStep - 1) << 1));
    if (newRoutine && lineStep >= 1 && lineStep <= 8 && offsetStep >= 1 && offsetStep <= 8)
        return out.U8(static_cast<uint8_t>((lineStep - 1) << 5 | (offsetStep - 1) << 2 | 1));
    if (lineStep >= 1 && lineStep <= 32 && offsetStep >= 1 && offsetStep <= 128)
        return out.U16(static_cast<uint16_t>((lineStep - 1) << 11 | (offsetStep - 1) << 4 | routineBit | 3));
    const uint32_t lineField = static_cast<uint32_t>(lineStep - 1) & 0xFFFF;
    // A zero offset step takes the field 0xFFF, which no other step uses, since 4096 never reaches
    // this form.
    const uint32_t offsetField = offsetStep == 0 ? 0xFFF : offsetStep - 1;
    const uint32_t compact = offsetField << 16 | lineField;
    // 0x0FFEFFFE (offset 4095 with line -1) is kept as the escape to the long form, so that pair
    // is written long as well.
    if (offsetStep <= 4095 && compact != 0x0FFEFFFE)
        return out.U32(compact << 4 | 8 | routineBit | 3);
    out.U32(0x0FFEFFFEu << 4 | 8 | routineBit | 3);
    out.U16(static_cast<uint16_t>(lineField));
    // A zero offset never gets here, so 0xFFFF in this field stands for 65536.
    out.U16(static_cast<uint16_t>(offsetStep - 1));
}

// Splits steps that no single record can carry: the offset first (keeping
// the old line for the whole range), then what is left of the line.
void WriteStep(ByteWriter& out, int64_t lineStep, uint32_t offsetStep, bool newRoutine) {
    constexpr uint32_t LargestOffset = 65536;
    while (offsetStep > LargestOffset) {
        WriteRecord(out, 0, LargestOffset, false);
        offsetStep -= LargestOffset;
    }
    constexpr int64_t LargestLine = 32767, SmallestLine = -32767;
    int64_t now = std::clamp(lineStep, SmallestLine, LargestLine);
    // Only the record that finishes the line step carries the routine flag, so the name written
    // after WriteStep follows it; a line step of 70000 goes out as 32767, 32767 and 4466, with the
    // offset on the first.
    WriteRecord(out, static_cast<int32_t>(now), offsetStep, newRoutine && now == lineStep);
    for (lineStep -= now; lineStep != 0; lineStep -= now) {
        now = std::clamp(lineStep, SmallestLine, LargestLine);
        WriteRecord(out, static_cast<int32_t>(now), 0, newRoutine && now == lineStep);
    }
}

}  // namespace

std::string WriteLineTable(const std::vector<LineUnit>& units, const std::string& password) {
    ByteWriter out;
    out.U32(static_cast<uint32_t>(units.size()));
    for (const LineUnit& unit : units) {
        WriteNamePart(out, unit.name, false, password);
        // Buffered apart because their byte count is written before them.
        ByteWriter records;
        uint32_t line = unit.rows.empty() ? 0 : unit.rows.front().line;
        uint32_t offset = unit.start;
        for (const LineRow& row : unit.rows) {
            const bool newRoutine = !row.routine.empty();
            if (row.offset == offset && row.line == line && !newRoutine) continue;
            // Taken in 64 bits so that a line going down gives a negative step; offsets only rise,
            // as the rows are sorted.
            WriteStep(records, int64_t{row.line} - line, row.offset - offset, newRoutine);
            if (newRoutine) WriteRoutineName(records, row.routine, password);
            line = row.line;
            offset = row.offset;
        }
        out.U32(unit.rows.empty() ? 0 : unit.rows.front().line);
        out.U32(unit.start);
        out.U32(unit.size);
        out.U32(static_cast<uint32_t>(records.Data().size()));
        out.Bytes(records.Data());
    }
    return out.Data();
}

}  // namespace faultra
