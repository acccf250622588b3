#include "tools/moduledata/LineTableBuilder.h"

#include <algorithm>
#include <map>
#include <set>

namespace moduledata {
namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Which routine owns an address: the ranges of all routines, by start.
class RoutineMap {
public:
    explicit RoutineMap(const std::vector<Routine>& routines) {
        for (const Routine& routine : routines)
            for (const auto& [begin, end] : routine.ranges) ranges_.emplace(begin, std::make_pair(end, &routine));
    }

    const Routine* At(uint32_t address) const {
        auto found = ranges_.upper_bound(address);
        if (found == ranges_.begin()) return nullptr;
        --found;
        return address < found->second.first ? found->second.second : nullptr;
    }

private:
    std::multimap<uint32_t, std::pair<uint32_t, const Routine*>> ranges_;
};

// A line row may run on across the start of another routine's code (a cold
// part that begins with the line before it): split rows there, so that the
// code of every routine starts a row of its own.
std::vector<SourceRow> SplitAtRoutineStarts(const ImageDebugInfo& image) {
    std::set<uint32_t> starts;
    for (const Routine& routine : image.routines)
        for (const auto& range : routine.ranges) starts.insert(range.first);
    std::vector<SourceRow> rows;
    for (const SourceRow& row : image.rows) {
        SourceRow piece = row;
        for (auto start = starts.upper_bound(row.address); start != starts.end() && *start < row.end; ++start) {
            piece.end = *start;
            rows.push_back(piece);
            piece.address = *start;
        }
        piece.end = row.end;
        rows.push_back(piece);
    }
    return rows;
}

class Builder {
public:
    explicit Builder(const ImageDebugInfo& image)
        : image_(image), routines_(image.routines), rows_(SplitAtRoutineStarts(image)) {
        for (const SourceRow& row : rows_) lineAt_.emplace(row.address, row.line);
    }

    std::vector<faultra::LineUnit> Build() {
        const SourceRow* previous = nullptr;
        const Routine* previousRoutine = nullptr;
        for (const SourceRow& row : rows_) {
            const Routine* routine = routines_.At(row.address);
            // Code of no routine is a unit of its own: the reader gives the
            // code before a unit's first routine start to that routine.
            const bool newUnit = !previous || previous->file != row.file || previous->end != row.address ||
                                 (previousRoutine == nullptr) != (routine == nullptr);
            if (newUnit) {
                Close(previous);
                units_.push_back({BaseName(row.file), Offset(row.address), 0, {}});
            }
            if (routine && (newUnit || routine != previousRoutine)) StartRoutine(*routine, row.address);
            units_.back().rows.push_back({Offset(row.address), row.line, ""});
            previous = &row;
            previousRoutine = routine;
        }
        Close(previous);
        return std::move(units_);
    }

private:
    uint32_t Offset(uint32_t address) const { return address - image_.imageBase - 4096; }

    void Close(const SourceRow* last) {
        if (last) units_.back().size = Offset(last->end) - units_.back().start;
    }

    bool FramePrologueAt(uint32_t address) const {
        const size_t at = address - image_.codeStart;
        if (at + 3 > image_.code.size()) return false;
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(image_.code[at + i]); };
        return (byte(0) == 0x55 && byte(1) == 0x8B && byte(2) == 0xEC) || byte(0) == 0x53;
    }

    // The reader counts lines from one line earlier unless the routine's
    // code there is a frame prologue; store what makes its count exact.
    void StartRoutine(const Routine& routine, uint32_t address) {
        const auto entryLine = lineAt_.find(routine.entry);
        uint32_t line = entryLine != lineAt_.end() ? entryLine->second : 0;
        if (line == 0) return;
        const std::string name = routine.ownerClass.empty() ? routine.name : routine.ownerClass + "." + routine.name;
        const bool lowered = routine.name == "Finalization" ||
                             (routine.name != "Initialization" && !FramePrologueAt(address));
        units_.back().rows.push_back({Offset(address), line + (lowered ? 1 : 0), name});
    }

    const ImageDebugInfo& image_;
    RoutineMap routines_;
    std::vector<SourceRow> rows_;
    std::map<uint32_t, uint32_t> lineAt_;
    std::vector<faultra::LineUnit> units_;
};

}  // namespace

std::vector<faultra::LineUnit> BuildLineUnits(const ImageDebugInfo& image) { return Builder(image).Build(); }

}  // namespace moduledata
