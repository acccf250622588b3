/*
 * Builds tables for code segment 1 while the parser walks the text, then answers the four reader
 * questions from them. The tables hold segment ranges with their module names, routines from
 * publics by value, accepted line numbers, and the points where each file's lines begin. Names
 * stay as positions in the parser's text. Look-ups binary-search a table by offset and keep an
 * entry only when it lies in the segment holding that offset. OnLineNumber keeps lines strictly
 * ascending, which that search relies on.
 */
#include "MapScanner.h"

#include <algorithm>

#include "GrowingAppend.h"

namespace faultra {

namespace {

constexpr uint16_t kCodeSegment = 1;

// A MAP file of a large program holds hundreds of thousands of lines and
// routines but only a few segments and files.
template <typename T>
void Append(std::vector<T>& entries, const T& entry, size_t step) {
    // Growth adds a fixed step instead of doubling: one for segments and files, 256 for routines
    // and lines.
    AppendGrowing(entries, entry, [step](size_t capacity) { return capacity + step; });
}
constexpr size_t kGrowthStep = 256;

}  // namespace

TQXMapScanner::TQXMapScanner(const std::string& fileName) : TQXAbstractMapParser(fileName) { ParseAndTrim(); }

TQXMapScanner::TQXMapScanner(TextTag, std::string_view text) : TQXAbstractMapParser(text) { ParseAndTrim(); }

std::unique_ptr<TQXMapScanner> TQXMapScanner::FromText(std::string_view text) {
    return std::unique_ptr<TQXMapScanner>(new TQXMapScanner(TextTag{}, text));
}

void TQXMapScanner::ParseAndTrim() {
    Parse();
    segments_.shrink_to_fit();
    routines_.shrink_to_fit();
    lines_.shrink_to_fit();
    sourceFiles_.shrink_to_fit();
}

void TQXMapScanner::OnSegment(MapAddress address, uint32_t length, MapName, MapName module) {
    if (address.segment != kCodeSegment) return;
    // The end is computed in 64 bits so it cannot wrap. Example: offset 0x1000 and length 0x200
    // give end 0x1200, which SegmentOf counts as inside.
    Segment segment{address.offset, uint64_t(address.offset) + length, module};
    Append(segments_, segment, 1);
    // Bounds later line addresses. Parse reads detailed segments before the line blocks, so the
    // value is ready by then.
    highestSegmentEnd_ = std::max(highestSegmentEnd_, segment.end);
}

void TQXMapScanner::OnPublicByValue(MapAddress address, MapName name) {
    if (address.segment == kCodeSegment) Append(routines_, NamedOffset{address.offset, name}, kGrowthStep);
}

// The file waits for the next accepted line, which records where its lines begin.
void TQXMapScanner::OnLineUnit(MapName, MapName file) { pendingFile_ = file; }

void TQXMapScanner::OnLineNumber(uint32_t line, MapAddress address) {
    // The first line is always taken. Each later one must be positive as a signed value, within
    // the highest segment end, in the same segment, and after the previous line; after 0x1F00,
    // 0x1E80 is dropped.
    if (lastAcceptedLine_) {
        if (static_cast<int32_t>(address.offset) <= 0 || address.offset > highestSegmentEnd_ ||
            address.segment != lastAcceptedLine_->segment || address.offset <= lastAcceptedLine_->offset)
            return;
    }
    lastAcceptedLine_ = address;
    Append(lines_, LineOffset{address.offset, line}, kGrowthStep);
    // A dropped line leaves the file pending for the next accepted one.
    if (pendingFile_) {
        Append(sourceFiles_, NamedOffset{address.offset, pendingFile_}, 1);
        pendingFile_ = nullptr;
    }
}

const TQXMapScanner::Segment* TQXMapScanner::SegmentOf(uint32_t offset) const {
    // Searches from the last segment back, so when segments overlap the later one wins.
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it)
        if (it->start <= offset && offset <= it->end) return &*it;
    return nullptr;
}

uint32_t TQXMapScanner::SegmentStart(uint32_t offset) const {
    const Segment* segment = SegmentOf(offset);
    return segment ? segment->start : UINT32_MAX;
}

template <typename Entry>
long TQXMapScanner::EntryFor(const std::vector<Entry>& entries, uint32_t offset) const {
    // lower_bound finds the first entry at or after the offset; when it is not exact, the entry
    // before it is used. Example: entries 0x100 and 0x180 with offset 0x150 give 0x100.
    auto first = std::lower_bound(entries.begin(), entries.end(), offset,
                                  [](const Entry& entry, uint32_t value) { return entry.offset < value; });
    if (first == entries.end() || first->offset != offset) {
        if (first == entries.begin()) return -1;
        --first;
    }
    // An entry below the holding segment's start belongs to an earlier segment and is refused.
    // With no segment, the all-bits-set start refuses any entry below it.
    return first->offset >= SegmentStart(offset) ? static_cast<long>(first - entries.begin()) : -1;
}

std::string TQXMapScanner::UnitName(uint32_t offset) const {
    const Segment* segment = SegmentOf(offset);
    return segment ? std::string(MapNameText(segment->module)) : std::string();
}

std::string TQXMapScanner::RoutineName(uint32_t offset, uint32_t& into) const {
    into = 0;
    long at = EntryFor(routines_, offset);
    if (at < 0) return {};
    // into is the distance past the routine's start, which LocateIn subtracts to reach that start.
    into = offset - routines_[at].offset;
    return std::string(MapNameText(routines_[at].name));
}

uint32_t TQXMapScanner::LineNumber(uint32_t offset, uint32_t& into) const {
    into = 0;
    long at = EntryFor(lines_, offset);
    if (at < 0) return 0;
    into = offset - lines_[at].offset;
    return lines_[at].line;
}

std::string TQXMapScanner::SourceFile(uint32_t offset) const {
    long at = EntryFor(sourceFiles_, offset);
    return at < 0 ? std::string() : std::string(MapNameText(sourceFiles_[at].name));
}

}  // namespace faultra
