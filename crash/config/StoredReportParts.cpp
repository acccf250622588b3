/*
 * Cuts stored report text, made of CR LF lines, into parts: the version on the first line, the
 * general part before the first table, the first table and single sections. Section titles are
 * lines ending in ':' directly above a line of hyphens. Tables are found by a hyphen line followed
 * by a row starting with '|'. Returned parts lose their trailing empty lines but keep one line
 * break.
 */
#include "crash/config/StoredReportParts.h"

#include <cstdlib>
#include <vector>

#include "base/PlainText.h"

namespace faultra {
namespace {

// The end of a hyphen line followed by a line starting with '|', which is a table's top border.
constexpr std::string_view kTableMark = "-\r\n|";
constexpr int kSectionsAfterGeneralPart = 5;

// The start of the line that holds the character at `position` (not a line break).
size_t LineStartOf(std::string_view text, size_t position) {
    // rfind also finds a break that starts at position itself; callers pass a character that is
    // not a line break, so the break found ends the line before.
    const size_t previousEnd = text.rfind("\r\n", position);
    return previousEnd == std::string_view::npos ? 0 : previousEnd + 2;
}

// The start of the line before the one starting at `lineStart`.
size_t PreviousLineStart(std::string_view text, size_t lineStart) {
    // lineStart - 3 is the last character of the previous line when that line is not empty; within
    // the first three characters the result is 0.
    return lineStart < 3 ? 0 : LineStartOf(text, lineStart - 3);
}

bool IsRule(std::string_view line) { return !line.empty() && line.find_first_not_of('-') == std::string_view::npos; }

// Where each section title starts: a line ending in ":" (not a table row)
// over a line of hyphens.
std::vector<size_t> SectionStarts(std::string_view report) {
    std::vector<size_t> starts;
    size_t start = 0;
    std::string_view previous;
    size_t previousStart = 0;
    while (start < report.size()) {
        size_t end = report.find("\r\n", start);
        if (end == std::string_view::npos) end = report.size();
        const std::string_view line = report.substr(start, end - start);
        // A line starting with '|' is a table row even when it ends in ':', so it is not taken as
        // a title.
        if (IsRule(line) && !previous.empty() && previous.back() == ':' && previous.front() != '|') {
            starts.push_back(previousStart);
        }
        previous = line;
        previousStart = start;
        start = end + 2;
    }
    return starts;
}

std::string WithoutTrailingEmptyLines(std::string_view text) {
    const size_t breaks = base::TrailingCrLfCount(text);
    // All trailing CR LF pairs are cut and one is put back: "abc\r\n\r\n\r\n" becomes "abc\r\n".
    std::string part(text.substr(0, text.size() - 2 * breaks));
    if (breaks > 0) part += "\r\n";
    return part;
}

// Where the title of the first table starts; the text's end without a table.
size_t FirstTableTitle(std::string_view report) {
    const size_t mark = report.find(kTableMark);
    if (mark == std::string_view::npos) return report.size();
    // The table's top border is the line holding the mark, and the title is the line above it.
    return PreviousLineStart(report, LineStartOf(report, mark));
}

}  // namespace

std::string ReportVersion(std::string_view report) {
    const std::string_view first = report.substr(0, report.find("\r\n"));
    const size_t blank = first.find(' ');
    // The version is whatever follows the first blank on the first line, trimmed.
    return blank == std::string_view::npos ? std::string() : base::Trimmed(first.substr(blank + 1));
}

bool ReportOlderThan(std::string_view report, int major, int minor) {
    const std::string version = ReportVersion(report);
    char* rest = nullptr;
    const long reportMajor = std::strtol(version.c_str(), &rest, 10);
    // A missing minor counts as 0, and an unreadable version reads as 0.0, older than any positive
    // major. "5.12" is older than 6.0.
    const long reportMinor = *rest == '.' ? std::strtol(rest + 1, nullptr, 10) : 0;
    return reportMajor < major || (reportMajor == major && reportMinor < minor);
}

std::string GeneralPartOf(std::string_view report) {
    return WithoutTrailingEmptyLines(report.substr(0, FirstTableTitle(report)));
}

std::string TablePartOf(std::string_view report) {
    const size_t mark = report.find(kTableMark);
    if (mark == std::string_view::npos) return {};
    const size_t start = LineStartOf(report, mark);
    const size_t close = report.find("-\r\n\r\n", mark + kTableMark.size());
    // close + 3 keeps the border's final '-' and its CR LF but not the empty line after it.
    const size_t end = close == std::string_view::npos ? report.size() : close + 3;
    return std::string(report.substr(start, end - start));
}

std::string SectionOf(std::string_view report, ReportSection section) {
    const std::vector<size_t> starts = SectionStarts(report);
    size_t index = 0;
    if (section == ReportSection::CallStack) {
        const size_t title = FirstTableTitle(report);
        while (index < starts.size() && starts[index] != title) ++index;
        if (index == starts.size()) return {};
    } else {
        if (ReportOlderThan(report, 6, 0) || starts.size() < kSectionsAfterGeneralPart) return {};
        // Reports older than 6.0, or with fewer than five sections, yield nothing. Otherwise the
        // section's enum value is an offset from the first of the last five section starts.
        index = starts.size() - kSectionsAfterGeneralPart + static_cast<size_t>(section);
    }
    // A section runs to the next title or to the end of the report.
    const size_t end = index + 1 < starts.size() ? starts[index + 1] : report.size();
    return WithoutTrailingEmptyLines(report.substr(starts[index], end - starts[index]));
}

}  // namespace faultra
