/*
 * Answers address look-ups over the parsed TD32 data by linear search. Module segments give the
 * unit name. Source-file segment ranges pick a file, and that file's line records are then
 * searched. Routine symbols give the routine, and its stored name is cleaned before it is
 * returned. The constructor runs Analyse once the parser base is built, so an invalid block leaves
 * every list empty and every look-up empty or 0.
 */
#include "TD32InfoScanner.h"

#include <algorithm>
#include <cctype>

namespace faultra {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string CleanTD32RoutineName(std::string name, const std::string& unit) {
    // "@Unit@Class@Method$qqrv" loses its leading '@' and is cut at '$' to "Unit@Class@Method". It
    // then becomes "Unit.Class.Method", and with unit "Unit" it ends as "Class.Method".
    if (name.empty() || name[0] != '@') return name;
    name.erase(0, 1);
    size_t parameters = name.find('$');
    if (parameters != std::string::npos) {
        // An '@' just before the '$' goes too, so no trailing dot is left.
        if (parameters > 0 && name[parameters - 1] == '@') --parameters;
        name.erase(parameters);
    }
    std::replace(name.begin(), name.end(), '@', '.');
    // A doubled '@' in the stored name turns into ".@" here.
    ReplaceAll(name, "..", ".@");
    // Only a whole unit name is removed: unit "Main" must not eat "MainForm.".
    if (!unit.empty() && name.size() > unit.size() && name[unit.size()] == '.' &&
        Lower(name.substr(0, unit.size())) == Lower(unit))
        name.erase(0, unit.size() + 1);
    return name;
}

TQXTD32InfoScanner::TQXTD32InfoScanner(ByteView data) : TQXTD32InfoParser(data) { Analyse(); }

std::string TQXTD32InfoScanner::UnitName(uint32_t offset) const {
    for (const auto& module : Modules())
        for (const auto& segment : module.segments)
            if (segment.offset <= offset && offset - segment.offset <= segment.size) return Name(module.nameIndex);
    return {};
}

const TQXSourceModuleInfo* TQXTD32InfoScanner::SourceModuleOf(uint32_t offset) const {
    for (const auto& file : SourceModules())
        for (const auto& range : file.segments)
            if (range.start <= offset && offset < range.end) return &file;
    return nullptr;
}

std::string TQXTD32InfoScanner::SourceFile(uint32_t offset) const {
    const TQXSourceModuleInfo* file = SourceModuleOf(offset);
    return file ? Name(file->nameIndex) : std::string();
}

uint32_t TQXTD32InfoScanner::LineNumber(uint32_t offset, uint32_t& into) const {
    into = 0;
    const TQXSourceModuleInfo* file = SourceModuleOf(offset);
    if (!file || file->lines.empty()) return 0;
    const auto& lines = file->lines;
    auto found = std::find_if(lines.begin(), lines.end(), [offset](const TQXLineInfo& line) { return line.offset == offset; });
    if (found == lines.end()) {
        // The line before the first one past the address; past the last line
        // record the address still belongs to that last line.
        found = std::find_if(lines.begin(), lines.end(), [offset](const TQXLineInfo& line) { return line.offset > offset; });
        if (found == lines.begin()) return 0;
        --found;
    }
    into = offset - found->offset;
    return found->lineNo;
}

std::string TQXTD32InfoScanner::RoutineName(uint32_t offset, uint32_t& into) const {
    into = 0;
    for (const auto& symbol : Symbols()) {
        // Local and global procedure records both derive from TQXProcSymbolInfo. The first one
        // whose [offset, offset + size) holds the address wins.
        auto* routine = dynamic_cast<const TQXProcSymbolInfo*>(symbol.get());
        if (routine && routine->offset <= offset && offset - routine->offset < routine->size) {
            into = offset - routine->offset;
            return CleanTD32RoutineName(Name(routine->nameIndex), UnitName(offset));
        }
    }
    return {};
}

}  // namespace faultra
