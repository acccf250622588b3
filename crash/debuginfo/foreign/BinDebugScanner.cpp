/*
 * Reads a binary debug-info blob held in memory. The constructor checks the signature, the version
 * and an optional checksum, and records where the unit, source, routine and line tables and the
 * name pool start. Each table is a stream of variable-length, delta-coded numbers read by
 * TableWalk. Units and source files are found by a fresh linear walk on each query, while the line
 * and routine tables are decoded once into vectors and binary searched. Every offset query first
 * finds the unit holding the offset and rejects any entry that starts before that unit.
 */
#include "BinDebugScanner.h"

#include <algorithm>
#include <array>

#include "BinDebugNames.h"
#include "GrowingAppend.h"

namespace faultra {

namespace {

constexpr uint32_t kSignature = 0x4742444A;  // "JDBG"
constexpr uint8_t kVersion = 1;
constexpr size_t kSmallestData = 35;
constexpr uint32_t kTableEnd = 0x7FFFFFFF;
constexpr size_t kLongestNumber = 5;

uint32_t RotateRight8(uint32_t value) { return value >> 8 | value << 24; }

bool ChecksumHolds(ByteView data, uint32_t stored) {
    uint32_t sum = 0, word = 0;
    for (size_t at = 0; data.U32(at, word); at += 4) sum += word;
    // The words summed are the aligned 32-bit words; the constructor's size check makes them cover
    // every byte.
    return RotateRight8(sum - stored) == stored;
}

// Walks one table: groups of `Count` delta-coded numbers up to the end value.
template <size_t Count>
class TableWalk {
public:
    TableWalk(ByteView data, uint32_t start) : data_(data), at_(start) {}

    // The next group's accumulated values; false at the end of the table,
    // including a table cut short by the end of the data.
    bool Next() {
        for (size_t i = 0; i < Count; ++i) {
            uint32_t difference = 0;
            // Each value is the running sum of its column: differences (10, 3) then (6, 1) give
            // the groups (10, 3) and (16, 4). A difference equal to kTableEnd ends the table, even
            // part way through a group.
            if (!ReadNumber(difference) || difference == kTableEnd) return false;
            values_[i] += difference;
        }
        return true;
    }
    uint32_t Value(size_t i) const { return values_[i]; }

private:
    bool ReadNumber(uint32_t& value) {
        value = 0;
        uint8_t byte = 0;
        // Seven bits per byte, lowest group first, and a clear top bit ends the number: bytes 85
        // 01 give 5 + 1 * 128 = 133. A number still open after five bytes fails, which ends the
        // table.
        for (size_t i = 0; i < kLongestNumber; ++i) {
            if (!data_.U8(at_++, byte)) return false;
            value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    ByteView data_;
    size_t at_;
    std::array<uint32_t, Count> values_{};
};

// Gives a larger capacity from the current one: 0 gives 64, 64 gives 80, 80 gives 100.
size_t QuarterMore(size_t capacity) { return capacity ? capacity + capacity / 4 : 64; }

// Index of the last entry starting at or before `offset`, or -1.
template <typename Entry>
long LastStartingBy(const std::vector<Entry>& entries, uint32_t offset) {
    // The binary search relies on entries ascending by start. With starts 0, 10 and 20, offset 15
    // lands on index 2 and gives 1; with a first start of 5, offset 3 gives -1.
    auto after = std::upper_bound(entries.begin(), entries.end(), offset,
                                  [](uint32_t value, const Entry& entry) { return value < entry.start; });
    return static_cast<long>(after - entries.begin()) - 1;
}

}  // namespace

TQXBinDebugScanner::TQXBinDebugScanner(std::vector<uint8_t> data) : data_(std::move(data)) {
    view_ = {data_.data(), data_.size()};
    uint32_t signature = 0, checksum = 0;
    uint8_t version = 0, checksumPresent = 0;
    // The smallest size covers every header field read below, the last being the checksum flag at
    // byte 33.
    if (view_.size < kSmallestData || view_.size % 4 != 0) return;
    view_.U32(0, signature);
    view_.U8(4, version);
    if (signature != kSignature || version != kVersion) return;
    view_.U32(5, unitTable_);
    view_.U32(9, sourceTable_);
    view_.U32(13, routineTable_);
    view_.U32(17, lineTable_);
    view_.U32(21, namePool_);
    view_.U32(29, checksum);
    view_.U8(33, checksumPresent);
    valid_ = !checksumPresent || ChecksumHolds(view_, checksum);
}

std::string TQXBinDebugScanner::Name(uint32_t index) const {
    // Name indices are 1-based, so index 1 reads the pool's first byte. The 64-bit sum keeps a
    // large index from wrapping back into range.
    uint64_t at = uint64_t(namePool_) + index - 1;
    if (index == 0 || at >= view_.size) return {};
    return DecodeBinDebugName(view_, static_cast<size_t>(at));
}

std::optional<TQXBinDebugScanner::NamedStart> TQXBinDebugScanner::LastNamedEntry(uint32_t table, uint32_t offset) const {
    if (!valid_) return std::nullopt;
    std::optional<uint32_t> start, nameIndex;
    // Keeps the last entry in table order whose start is at or before the offset, and decodes only
    // that entry's name.
    for (TableWalk<2> walk(view_, table); walk.Next();) {
        if (walk.Value(0) <= offset) {
            start = walk.Value(0);
            nameIndex = walk.Value(1);
        }
    }
    if (!start) return std::nullopt;
    return NamedStart{*start, Name(*nameIndex)};
}

std::optional<uint32_t> TQXBinDebugScanner::UnitStart(uint32_t offset) const {
    auto unit = LastNamedEntry(unitTable_, offset);
    return unit ? std::optional<uint32_t>(unit->start) : std::nullopt;
}

std::string TQXBinDebugScanner::UnitName(uint32_t offset) const {
    auto unit = LastNamedEntry(unitTable_, offset);
    return unit ? unit->name : std::string();
}

const std::vector<TQXBinDebugScanner::LineEntry>& TQXBinDebugScanner::Lines() const {
    // Decoded on the first call and cached; when the data failed its checks, an empty vector is
    // cached.
    if (!lines_) {
        lines_.emplace();
        if (valid_)
            for (TableWalk<2> walk(view_, lineTable_); walk.Next();)
                AppendGrowing(*lines_, LineEntry{walk.Value(0), walk.Value(1)}, QuarterMore);
    }
    return *lines_;
}

const std::vector<TQXBinDebugScanner::RoutineEntry>& TQXBinDebugScanner::Routines() const {
    if (!routines_) {
        routines_.emplace();
        if (valid_)
            for (TableWalk<3> walk(view_, routineTable_); walk.Next();)
                AppendGrowing(*routines_, RoutineEntry{walk.Value(0), walk.Value(1), walk.Value(2)}, QuarterMore);
    }
    return *routines_;
}

uint32_t TQXBinDebugScanner::LineNumber(uint32_t offset, uint32_t& into) const {
    into = 0;
    auto unitStart = UnitStart(offset);
    const auto& lines = Lines();
    long at = LastStartingBy(lines, offset);
    // With the unit starting at 100 and lines at 90 and 120, offset 110 finds the line at 90,
    // which lies before the unit, so the result is 0. Offset 130 gives the line at 120, with into
    // set to 10.
    if (!unitStart || at < 0 || lines[at].start < *unitStart) return 0;
    into = offset - lines[at].start;
    return lines[at].line;
}

std::string TQXBinDebugScanner::RoutineName(uint32_t offset, uint32_t& into) const {
    into = 0;
    auto unitStart = UnitStart(offset);
    const auto& routines = Routines();
    long at = LastStartingBy(routines, offset);
    if (!unitStart || at < 0 || routines[at].start < *unitStart) return {};
    into = offset - routines[at].start;
    std::string name = Name(routines[at].firstName);
    if (routines[at].secondName != 0) name += "." + Name(routines[at].secondName);
    return name;
}

std::string TQXBinDebugScanner::SourceFile(uint32_t offset) const {
    auto unitStart = UnitStart(offset);
    auto file = LastNamedEntry(sourceTable_, offset);
    // A source entry starting before the unit holding the offset belongs to an earlier unit and is
    // not reported.
    if (!unitStart || !file || file->start < *unitStart) return {};
    return file->name;
}

}  // namespace faultra
