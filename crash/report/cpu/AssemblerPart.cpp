/*
 * Builds the disassembly listing around a fault address. It searches back from kReach bytes for a
 * start from which the length decoder lands exactly on the address, then trims that to kMostBefore
 * instructions. It disassembles forward with namers that turn operands into routine or class names
 * and 4-byte immediates into the text they point at. Routine and line headers go where the
 * resolved location changes, lines before the fault's routine header are cut, and comments are
 * lined up under a ruled heading.
 */
#include "crash/report/cpu/AssemblerPart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/MemoryAccess.h"
#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/debuginfo/disasm/DisAsm.h"
#include "crash/debuginfo/disasm/InstructionLength.h"
#include "crash/debuginfo/stack/ImportThunk.h"
#include "crash/report/text/AddressText.h"

namespace faultra {
namespace {

enum Text : int { kTitle = 14 };
constexpr uint32_t kReach = 70;
constexpr int kMostBefore = 10;
constexpr int kMostAfter = 10;
constexpr size_t kLongestInstruction = 15;
constexpr size_t kLongestString = 32;

const uint8_t* At(uint32_t address) { return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)); }
bool ByteReadable(uint32_t address) { return base::IsReadable(At(address), 1); }

// The length decoder's step at `address`: an undecodable byte is skipped
// (step 1) and not counted as an instruction.
uint32_t Step(uint32_t address, bool& counted) {
    InstructionShape shape;
    // Near the end of a readable region fewer than kLongestInstruction bytes may be available;
    // with none, the byte counts as undecodable.
    const size_t readable = base::ReadableBytes(At(address), kLongestInstruction);
    counted = readable > 0 && DecodeInstructionShape(At(address), readable, shape);
    return counted ? shape.length : 1;
}

// Decodes from `start` up to `target`; the instructions decoded before it,
// or -1 when the decoding passes over it.
int InstructionsUpTo(uint32_t start, uint32_t target) {
    int count = 0;
    uint32_t position = start;
    // A walk can step over `target`: from 3 bytes back, a 5-byte instruction ends at target + 2,
    // and the result is -1.
    while (position < target) {
        bool counted = false;
        position += Step(position, counted);
        if (counted) ++count;
    }
    return position == target ? count : -1;
}

bool IsNamedKind(const TFaultraStackEntry& entry) {
    return entry.Kind == kKindRoutine || entry.Kind == kKindUnit || entry.Kind == kKindLine;
}

// "Unit.Class.Routine" of the non-empty parts, the unit without its extension.
std::string RoutineText(const TFaultraStackEntry& entry) {
    // Unit "Unit1", an empty class and routine "Run" give "Unit1.Run", because a dot is written
    // only between non-empty parts.
    std::string text;
    for (const std::string& part :
         {base::BaseNameOf(entry.UnitFile.str()), entry.OwnerClass.str(), entry.Routine.str()}) {
        if (part.empty()) continue;
        if (!text.empty()) text += ".";
        text += part;
    }
    return text;
}

// Serves jump, call and address operands. An import thunk is followed first, so a call through it
// is named after the routine it leads to. Failing a routine, unit or line entry, the class of an
// object at the address replaces the text, and otherwise the disassembler's text stays.
void NameTarget(void* user, uint32_t /*operandAddress*/, uint32_t target, std::string& text) {
    const AddressNames& names = *static_cast<const AddressNames*>(user);
    const uint32_t address = SkipImportThunk(target);
    const std::unique_ptr<TFaultraStackEntry> entry = names.resolve ? names.resolve(address) : nullptr;
    if (entry && IsNamedKind(*entry)) {
        text = RoutineText(*entry);
        if (entry->LinesIntoRoutine > 1) text += " (Line=" + std::to_string(entry->SourceLine) + ")";
        return;
    }
    const std::string className = names.objectClass ? names.objectClass(address) : std::string();
    if (!className.empty()) text = className;
}

// A 4-byte immediate that points to readable memory shows the text there.
void NameImmediate(void* /*user*/, uint32_t operandAddress, unsigned size, std::string& text, bool isSigned) {
    if (size != 4 || isSigned || !base::IsReadable(At(operandAddress), 4)) return;
    uint32_t value;
    std::memcpy(&value, At(operandAddress), sizeof value);
    if (!ByteReadable(value)) return;
    std::string shown;
    bool ended = false;
    // Reading stops at a zero byte, an unreadable byte or 32 bytes, and control bytes show as '.'.
    // So "Hi\n" then 0 gives 'Hi.', and a string with no zero within 32 bytes ends in "...".
    for (size_t i = 0; i < kLongestString && ByteReadable(value + i); ++i) {
        const uint8_t byte = *At(value + static_cast<uint32_t>(i));
        if (byte == 0) {
            ended = true;
            break;
        }
        shown += byte < 32 ? '.' : static_cast<char>(byte);
    }
    text += "  ; '" + shown + "'" + (ended ? "" : "...");
}

// Pads the code before each comment so that the comments line up.
void AlignComments(std::vector<std::string>& lines, size_t longestCode) {
    const size_t column = longestCode + 2;
    for (std::string& line : lines) {
        const size_t semicolon = line.find(';');
        // Header lines start with ';' and are skipped, as are comments already at or past the
        // column. With longestCode 30, a ';' at 25 gets 7 spaces and moves to 32.
        if (semicolon == std::string::npos || semicolon == 0 || semicolon >= column) continue;
        line = line.substr(0, semicolon) + std::string(column - semicolon, ' ') + line.substr(semicolon);
    }
}

}  // namespace

AssemblerSection BuildAssemblerPart(uint32_t raiseAddress, const AddressNames& names,
                                    const TFaultraModuleOptions& options) {
    const uint32_t a = raiseAddress;
    if (!base::IsReadable(At(a), 4)) return {};

    // Clamped at 0 so that a low address cannot wrap, then moved past unreadable bytes.
    uint32_t start = a >= kReach ? a - kReach : 0;
    while (start < a && !ByteReadable(start)) ++start;
    int before = -1;
    // start == a gives 0, so this loop always ends with `before` at 0 or more.
    for (; start <= a; ++start) {
        before = InstructionsUpTo(start, a);
        if (before >= 0) break;
    }
    // Each pass skips one counted instruction and any undecodable bytes before it, so 14 found
    // leaves the last 10.
    for (; before > kMostBefore; --before) {
        bool counted = false;
        do start += Step(start, counted);
        while (!counted);
    }
    uint32_t end = a + kReach;
    while (end > a && !ByteReadable(end)) --end;

    TDisAsm disassembler;
    disassembler.JumpNamer = NameTarget;
    disassembler.CallNamer = NameTarget;
    disassembler.AddressNamer = NameTarget;
    disassembler.ImmediateNamer = NameImmediate;
    disassembler.UserValue = const_cast<AddressNames*>(&names);

    std::vector<std::string> lines;
    std::string lastRoutine;
    std::string lastLine;
    // Index of the first line kept: where the fault's routine header, as last seen up to the
    // fault, was about to be pushed.
    size_t cut = 0;
    size_t longestCode = 0;
    int after = 0;
    for (uint32_t p = start; p <= end;) {
        const bool isAfter = p > a;
        if (isAfter) ++after;
        const DisAsmResult instruction =
            disassembler.Disassemble(At(p), base::ReadableBytes(At(p), kLongestInstruction), p);
        if (instruction.Size == 0) break;
        std::string line = AddressHex(p) + "  " + instruction.Text;
        // Measures the code alone, before the exception marker and without operand comments, for
        // AlignComments.
        longestCode = std::max(longestCode, base::Trimmed(line.substr(0, line.find(';'))).size());
        if (p == a) line += "  ; <-- EXCEPTION";

        std::string header;
        const std::unique_ptr<TFaultraStackEntry> entry = names.resolve ? names.resolve(p) : nullptr;
        if (entry && IsNamedKind(*entry)) {
            const std::string routine = RoutineText(*entry) + " ";
            const std::string lineText =
                "Line=" + std::to_string(entry->SourceLine) + " - Offset=" + std::to_string(entry->LinesIntoRoutine);
            if (routine != lastRoutine) {
                lastRoutine = routine;
                header = routine;
                // Only routine changes up to the fault move the cut. It is taken before the ";"
                // separator is pushed, which is why a leading ";" is removed after the erase.
                if (!isAfter) cut = lines.size();
            }
            if (lineText != lastLine) {
                lastLine = lineText;
                header += "(" + lineText + ")";
            }
        }
        if (!header.empty()) {
            if (!lines.empty()) lines.push_back(";");
            lines.push_back("; " + header);
            lines.push_back("; " + std::string(header.size(), '-'));
        }
        lines.push_back(line);
        const uint8_t first = *At(p);
        // Stops after the tenth instruction past the fault, or after one past it whose first byte
        // is in 0xC2..0xCB. The stopping instruction is still listed.
        if (after == kMostAfter || (isAfter && first >= 0xC2 && first <= 0xCB)) break;
        p += instruction.Size;
        if (p < instruction.Size) break;  // the address space ends
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(cut));
    if (!lines.empty() && lines.front() == ";") lines.erase(lines.begin());
    AlignComments(lines, longestCode);

    AssemblerSection section;
    const std::string title = options.GetText(kTitle) + ":";
    size_t ruleLength = title.size();
    for (const std::string& line : lines) {
        ruleLength = std::max(ruleLength, line.size());
        section.listing += line + "\r\n";
    }
    // The rule matches the longer of the title and the widest listing line.
    section.heading = title + "\r\n" + std::string(ruleLength, '-');
    return section;
}

}  // namespace faultra
