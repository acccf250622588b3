/*
 * Reads a 32-bit PE image with LLVM and gathers what the line-table builder needs: the image base,
 * the `.text` section's address range and bytes, the line rows in that range and the routines with
 * code there. Each compile unit is read in turn. Its line table adds rows keyed by start address.
 * Its subprogram entries become routines, named through their declarations, and the
 * inlined-subroutine entries inside them become call ranges. Once every unit is read, the rows are
 * cut so they no longer overlap, and `ShownAtTheirCalls` relabels code inside inlined calls with
 * the call's own file and line.
 */
#include "tools/moduledata/ImageDebugInfo.h"

#include <llvm/DebugInfo/DWARF/DWARFContext.h>
#include <llvm/Object/COFF.h>
#include <llvm/Object/ObjectFile.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace moduledata {
namespace {

using llvm::DWARFDie;

// An entry with no name gives an empty string, which the callers below treat as anonymous.
std::string Name(const DWARFDie& die) {
    const char* name = die.getName(llvm::DINameKind::ShortName);
    return name ? name : "";
}

// The declaration that carries a definition's name and scope.
DWARFDie Declaration(DWARFDie die) {
    // Follows `DW_AT_specification` first and then `DW_AT_abstract_origin`, as often as they
    // chain. For example, an out-of-line member definition leads to its in-class declaration,
    // whose parent is the class.
    for (;;) {
        DWARFDie next = die.getAttributeValueAsReferencedDie(llvm::dwarf::DW_AT_specification);
        if (!next) next = die.getAttributeValueAsReferencedDie(llvm::dwarf::DW_AT_abstract_origin);
        if (!next) return die;
        die = next;
    }
}

bool IsClass(const DWARFDie& die) {
    const auto tag = die.getTag();
    return tag == llvm::dwarf::DW_TAG_class_type || tag == llvm::dwarf::DW_TAG_structure_type ||
           tag == llvm::dwarf::DW_TAG_union_type;
}

// Prepends each scope's name, walking outward until the compile unit or a missing parent, so the
// result ends in "::". A routine declared in class `Application` inside namespace `rtl` gives
// "rtl::Application::". Any unnamed scope is written as "(anonymous namespace)".
std::string QualifiedScope(DWARFDie scope) {
    std::string qualified;
    for (; scope && scope.getTag() != llvm::dwarf::DW_TAG_compile_unit; scope = scope.getParent()) {
        const std::string name = Name(scope);
        qualified = (name.empty() ? "(anonymous namespace)" : name) + "::" + qualified;
    }
    return qualified;
}

// Names a routine as reports show it: the class it belongs to and its own
// name; a lambda's body is named after the routine that holds the lambda.
void NameRoutine(const DWARFDie& definition, Routine& routine) {
    const DWARFDie declaration = Declaration(definition);
    routine.name = Name(definition);
    DWARFDie parent = declaration.getParent();
    // A closure type lives inside the routine that holds the lambda and may
    // have no name of its own.
    if (IsClass(parent) && (Name(parent).empty() || Name(parent).rfind("<lambda", 0) == 0)) {
        // The closure's parent is resolved to its declaration, so the holder's name and scope come
        // from the declared routine.
        const DWARFDie holder = Declaration(parent.getParent());
        if (holder.getTag() == llvm::dwarf::DW_TAG_subprogram) {
            routine.name = Name(holder) + "::" + (Name(parent).empty() ? "<lambda>" : Name(parent));
            // The owner class is then taken from the scope of the routine that holds the lambda,
            // not from the closure type.
            parent = Declaration(holder).getParent();
        }
    }
    if (IsClass(parent)) routine.ownerClass = Name(parent);
    // The qualified name is built from the declaration's parents as they stand, so it does not
    // take the lambda renaming above.
    routine.qualifiedName = QualifiedScope(declaration.getParent()) + Name(definition);
}

// Code inlined into a routine: shown as the line of the call in the routine,
// so that a row names one routine and a line of its own file.
struct InlinedCall {
    // The half-open address range of one inlined copy.
    uint32_t begin, end;
    std::string file;
    uint32_t line;
};

// Joins the file entry with the unit's compilation directory into an absolute path; a null
// directory is passed as empty.
std::string FileOfIndex(const llvm::DWARFDebugLine::LineTable& table, uint64_t index, const char* compDir) {
    std::string file;
    table.getFileNameByIndex(index, compDir ? compDir : "",
                             llvm::DILineInfoSpecifier::FileLineInfoKind::AbsoluteFilePath, file);
    return file;
}

// Each row runs from its own address up to the next row's address. Rows are keyed by start
// address, so a later unit's row at the same address replaces an earlier one.
void ReadRows(llvm::DWARFContext& context, llvm::DWARFUnit& unit, uint32_t codeStart, uint32_t codeEnd,
              std::map<uint32_t, SourceRow>& rows) {
    const llvm::DWARFDebugLine::LineTable* table = context.getLineTableForUnit(&unit);
    if (!table) return;
    const char* compDir = unit.getCompilationDir();
    for (const auto& sequence : table->Sequences) {
        // Sequences that reach outside the code section, or are empty, are skipped whole.
        if (sequence.LowPC < codeStart || sequence.HighPC > codeEnd || sequence.LowPC >= sequence.HighPC) continue;
        // The last row of a sequence only marks where it ends, so the loop stops before it.
        for (uint32_t index = sequence.FirstRowIndex; index + 1 < sequence.LastRowIndex; ++index) {
            const auto& row = table->Rows[index];
            const auto& next = table->Rows[index + 1];
            if (next.Address.Address <= row.Address.Address || row.Line == 0) continue;
            const std::string file = FileOfIndex(*table, row.File, compDir);
            rows[static_cast<uint32_t>(row.Address.Address)] = {static_cast<uint32_t>(row.Address.Address),
                                                                static_cast<uint32_t>(next.Address.Address), file,
                                                                row.Line};
        }
    }
}

// The inlined calls written in the routine's own code (those nested in them
// are part of the outer call), looked for through its blocks.
void ReadInlinedCalls(const DWARFDie& scope, const llvm::DWARFDebugLine::LineTable& table, const char* compDir,
                      uint32_t codeStart, uint32_t codeEnd, std::vector<InlinedCall>& calls) {
    // Blocks and other scopes are searched recursively. Nested subprograms and classes are skipped
    // because `ReadRoutines` visits them as routines of their own. An inlined call's children are
    // never searched, so calls nested in it stay part of it.
    for (DWARFDie child = scope.getFirstChild(); child && !child.isNULL(); child = child.getSibling()) {
        const auto tag = child.getTag();
        if (tag == llvm::dwarf::DW_TAG_subprogram || IsClass(child)) continue;
        if (tag != llvm::dwarf::DW_TAG_inlined_subroutine) {
            ReadInlinedCalls(child, table, compDir, codeStart, codeEnd, calls);
            continue;
        }
        const auto file = llvm::dwarf::toUnsigned(child.find(llvm::dwarf::DW_AT_call_file));
        const auto line = llvm::dwarf::toUnsigned(child.find(llvm::dwarf::DW_AT_call_line));
        auto ranges = child.getAddressRanges();
        // The error must be consumed: an `llvm::Expected` error left unhandled is fatal in LLVM.
        if (!ranges) {
            llvm::consumeError(ranges.takeError());
            continue;
        }
        // Without a call file and a nonzero call line there is no place to show the call at, so it
        // is skipped.
        if (!file || !line || *line == 0) continue;
        const std::string name = FileOfIndex(table, *file, compDir);
        for (const auto& range : *ranges)
            if (range.LowPC >= codeStart && range.HighPC <= codeEnd && range.LowPC < range.HighPC)
                calls.push_back({static_cast<uint32_t>(range.LowPC), static_cast<uint32_t>(range.HighPC), name,
                                 static_cast<uint32_t>(*line)});
    }
}

// Rows inside an inlined call take the call's file and line; a row that
// reaches past the call is cut at its ends.
std::vector<SourceRow> ShownAtTheirCalls(const std::vector<SourceRow>& rows, std::vector<InlinedCall> calls) {
    // Calls arrive per routine and unit, not in address order; sorting them lets one cursor move
    // forward through the rows.
    std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    std::vector<SourceRow> shown;
    // Empty pieces are dropped. A piece that directly follows the previous one with the same file
    // and line extends it instead of adding a row.
    const auto add = [&](SourceRow piece) {
        if (piece.address >= piece.end) return;
        SourceRow* last = shown.empty() ? nullptr : &shown.back();
        if (last && last->end == piece.address && last->file == piece.file && last->line == piece.line)
            last->end = piece.end;
        else
            shown.push_back(std::move(piece));
    };
    auto call = calls.begin();
    for (const SourceRow& row : rows) {
        while (call != calls.end() && call->end <= row.address) ++call;
        uint32_t at = row.address;
        // Worked example: row [100,140) a.cpp:5 with call [110,120) b.h:9 gives [100,110) a.cpp:5,
        // then [110,120) b.h:9. The loop stops at the next call, which begins at or after 140. The
        // line after the loop then adds [120,140) a.cpp:5. A call that began before `at` yields an
        // empty first piece, which `add` drops.
        for (auto inside = call; inside != calls.end() && inside->begin < row.end; ++inside) {
            add({at, std::max(at, inside->begin), row.file, row.line});
            at = std::max(at, inside->begin);
            const uint32_t end = std::min(row.end, inside->end);
            if (end > at) add({at, end, inside->file, inside->line});
            at = std::max(at, end);
        }
        add({at, row.end, row.file, row.line});
    }
    return shown;
}

// Walks every entry in the unit, nested ones included. Declarations without address ranges, and
// routines with no code in the section, are skipped.
void ReadRoutines(llvm::DWARFContext& context, llvm::DWARFUnit& unit, uint32_t codeStart, uint32_t codeEnd,
                  std::vector<Routine>& routines, std::vector<InlinedCall>& calls) {
    const llvm::DWARFDebugLine::LineTable* table = context.getLineTableForUnit(&unit);
    for (const auto& entry : unit.dies()) {
        DWARFDie die(&unit, &entry);
        if (die.getTag() != llvm::dwarf::DW_TAG_subprogram) continue;
        auto ranges = die.getAddressRanges();
        if (!ranges) {
            llvm::consumeError(ranges.takeError());
            continue;
        }
        Routine routine;
        for (const auto& range : *ranges)
            if (range.LowPC >= codeStart && range.HighPC <= codeEnd && range.LowPC < range.HighPC)
                routine.ranges.emplace_back(static_cast<uint32_t>(range.LowPC), static_cast<uint32_t>(range.HighPC));
        if (routine.ranges.empty()) continue;
        const auto lowPc = llvm::dwarf::toAddress(die.find(llvm::dwarf::DW_AT_low_pc));
        // The entry is `DW_AT_low_pc` when present; otherwise it is the start of the first range
        // kept.
        routine.entry = lowPc ? static_cast<uint32_t>(*lowPc) : routine.ranges.front().first;
        NameRoutine(die, routine);
        routines.push_back(std::move(routine));
        // Inlined calls are read only when the unit has a line table, since their file names come
        // from it.
        if (table) ReadInlinedCalls(die, *table, unit.getCompilationDir(), codeStart, codeEnd, calls);
    }
}

}  // namespace

ImageDebugInfo ReadImageDebugInfo(const std::string& imagePath) {
    auto binary = llvm::object::ObjectFile::createObjectFile(imagePath);
    if (!binary) throw std::runtime_error(imagePath + ": " + llvm::toString(binary.takeError()));
    auto* image = llvm::dyn_cast<llvm::object::COFFObjectFile>(binary->getBinary());
    // Only a COFF image with 4-byte addresses is accepted; everything below uses 32-bit addresses.
    if (!image || image->getBytesInAddress() != 4) throw std::runtime_error(imagePath + ": not a 32-bit PE image");

    ImageDebugInfo info;
    info.imageBase = static_cast<uint32_t>(image->getImageBase());
    // Each section named `.text` overwrites the range and bytes, so the last one read counts.
    for (const auto& section : image->sections()) {
        auto name = section.getName();
        if (!name || *name != ".text") continue;
        info.codeStart = static_cast<uint32_t>(section.getAddress());
        info.codeEnd = static_cast<uint32_t>(section.getAddress() + section.getSize());
        auto contents = section.getContents();
        if (!contents) throw std::runtime_error(imagePath + ": " + llvm::toString(contents.takeError()));
        info.code = contents->str();
    }
    // `LineTableBuilder` computes offsets as address minus image base minus 4096, so the code must
    // begin exactly there.
    if (info.codeStart != info.imageBase + 4096) throw std::runtime_error(imagePath + ": code does not start at 4096");

    auto context = llvm::DWARFContext::create(*image);
    std::map<uint32_t, SourceRow> rows;
    std::vector<InlinedCall> calls;
    for (const auto& unit : context->compile_units()) {
        ReadRows(*context, *unit, info.codeStart, info.codeEnd, rows);
        ReadRoutines(*context, *unit, info.codeStart, info.codeEnd, info.routines, calls);
    }
    std::vector<SourceRow> lineRows;
    // The map yields rows by address. Each row is cut at the next row's start so rows never
    // overlap: rows at 0x1000–0x1010 and 0x1008 leave the first ending at 0x1008.
    for (auto& [address, row] : rows) {
        if (!lineRows.empty() && lineRows.back().end > address) lineRows.back().end = address;
        lineRows.push_back(row);
    }
    info.rows = ShownAtTheirCalls(lineRows, std::move(calls));
    return info;
}

}  // namespace moduledata
