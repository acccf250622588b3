#include "crash/report/text/LogItem.h"

#include <algorithm>
#include <vector>

#include "base/PlainText.h"
#include "crash/config/ReportItemValue.h"

namespace faultra {
namespace {

using Lines = std::vector<std::string>;

// A group header: its first ":" is its last character. Item and
// continuation lines start with a blank, so a value never looks like one.
bool IsHeader(const std::string& line) {
    return !line.empty() && line.front() != ' ' && line.find(':') == line.size() - 1;
}

void DropEmptyGroups(Lines& lines) {
    for (size_t i = 0; i < lines.size();) {
        if (IsHeader(lines[i]) && (i + 2 >= lines.size() || lines[i + 2].empty())) {
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(i),
                        lines.begin() + static_cast<ptrdiff_t>(std::min(i + 3, lines.size())));
        } else {
            ++i;
        }
    }
    // A last group that vanished leaves the empty line before it; the part
    // must not end in one, or the report would hold two in a row.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// Positions count from 1, as a line without ": " counts 0.
size_t SeparatorPosition(const std::string& line) {
    const size_t at = line.find(": ");
    return at == std::string::npos ? 0 : at + 1;
}

void AlignAndWidenGroup(Lines& lines, size_t header) {
    size_t end = header + 2;
    while (end < lines.size() && !lines[end].empty()) ++end;
    size_t column = 0;
    for (size_t i = header + 2; i < end; ++i) column = std::max(column, SeparatorPosition(lines[i]));
    size_t longest = lines[header].size();
    for (size_t i = header + 2; i < end; ++i) {
        const size_t position = SeparatorPosition(lines[i]);
        lines[i].insert(position == 0 ? 0 : position - 1, column - position, ' ');
        longest = std::max(longest, lines[i].size());
    }
    lines[header + 1] = std::string(longest, '-');
}

}  // namespace

TLogItem::TLogItem(int firstSection) : firstSection_(firstSection) { Clear(); }

void TLogItem::Clear() {
    text_.clear();
    sectionNo_ = firstSection_;
    itemNo_ = 0;
}

void TLogItem::AddSection(std::string_view label) {
    ++sectionNo_;
    itemNo_ = 0;
    if (!text_.empty()) text_ += "\r\n\r\n";
    text_ += label;
    text_ += ":\r\n-";
}

void TLogItem::AddItem(std::string_view label, std::string_view value, bool shown) {
    ++itemNo_;
    if (!shown) return;
    text_ += "\r\n  " + std::to_string(sectionNo_) + "." + std::to_string(itemNo_) + " ";
    text_ += label;
    text_ += ": " + FormatItemValue(value);
}

std::string TLogItem::Render() const {
    Lines lines = base::SplitCrLfLines(text_);
    DropEmptyGroups(lines);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (IsHeader(lines[i])) AlignAndWidenGroup(lines, i);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace faultra
