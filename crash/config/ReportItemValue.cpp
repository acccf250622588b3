/*
 * Reads and rewrites label-and-value items inside report text. FindItem locates an item's line by
 * its label, then finds the value after the first ": " on that line and any continuation lines
 * indented by at least three blanks. ReportItemValue and SetReportItemValue both build on
 * FindItem, and ReportItemValue undoes the encoding that FormatItemValue applies.
 */
#include "crash/config/ReportItemValue.h"

#include <vector>

#include "base/PlainText.h"

namespace faultra {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from`, such as
    // "\r\n" to "\r\n   ", does not loop.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

size_t LineEnd(std::string_view text, size_t from) {
    const size_t end = text.find("\r\n", from);
    return end == std::string_view::npos ? text.size() : end;
}

// Where one item stands: its line, the start of its value and the end of
// its last continuation line.
struct ItemPlace {
    size_t lineStart = std::string_view::npos;
    size_t valueStart = 0;
    size_t valueEnd = 0;
    bool found() const { return lineStart != std::string_view::npos; }
};

ItemPlace FindItem(std::string_view report, std::string_view label) {
    ItemPlace place;
    // The leading CR LF and two blanks match only an item line, which can never be the report's
    // first line. The trailing blank stops "2.1" from matching "2.10".
    const std::string key = "\r\n  " + std::string(label) + " ";
    const size_t at = report.find(key);
    if (at == std::string_view::npos) return place;
    const size_t lineStart = at + 2;
    const size_t lineEnd = LineEnd(report, lineStart);
    // Searching only up to the line's end keeps the colon on the item's own line.
    const size_t colon = report.substr(0, lineEnd).find(": ", lineStart + key.size() - 2);
    if (colon == std::string_view::npos) return place;
    place.lineStart = lineStart;
    place.valueStart = colon + 2;
    place.valueEnd = lineEnd;
    // Continuation lines start with more than the two blanks of an item line.
    while (place.valueEnd + 2 < report.size() && report.substr(place.valueEnd + 2, 3) == "   ") {
        place.valueEnd = LineEnd(report, place.valueEnd + 2);
    }
    return place;
}

}  // namespace

std::string FormatItemValue(std::string_view value) {
    std::string text = base::WithCrLf(value);
    if (text.find("\r\n") == std::string::npos) return text;
    ReplaceAll(text, ": ", ":_");
    std::vector<std::string> lines = base::SplitCrLfLines(text);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n ";
        out += base::Trimmed(lines[i]).empty() ? "." : lines[i];
    }
    return out;
}

std::string ReportItemValue(std::string_view report, std::string_view label) {
    const ItemPlace place = FindItem(report, label);
    if (!place.found()) return {};
    const std::vector<std::string> lines =
        base::SplitCrLfLines(report.substr(place.valueStart, place.valueEnd - place.valueStart));
    std::string value;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t first = i == 0 ? 0 : lines[i].find_first_not_of(' ');
        const std::string line = first == std::string::npos ? std::string() : lines[i].substr(first);
        if (i > 0) value += "\r\n";
        value += line == "." ? std::string() : line;
    }
    ReplaceAll(value, ":_", ": ");
    return base::Trimmed(value);
}

bool SetReportItemValue(std::string& report, std::string_view label, std::string_view value,
                        std::string_view labelText) {
    std::string formatted = FormatItemValue(value);
    const ItemPlace place = FindItem(report, label);
    if (place.found()) {
        // FormatItemValue leaves one blank after each break. Adding valueStart - lineStart - 1
        // more blanks lines continuation text up under the value's first column.
        ReplaceAll(formatted, "\r\n", "\r\n" + std::string(place.valueStart - place.lineStart - 1, ' '));
        report.replace(place.valueStart, place.valueEnd - place.valueStart, formatted);
        return true;
    }
    const size_t dot = label.find('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view section = label.substr(0, dot + 1);
    ItemPlace last;
    // Among items 1 to 19 of the section, the one found latest in the text wins, not the one with
    // the highest number.
    for (int number = 1; number <= 19; ++number) {
        const ItemPlace item = FindItem(report, std::string(section) + std::to_string(number));
        if (item.found() && (!last.found() || item.lineStart > last.lineStart)) last = item;
    }
    if (!last.found()) return false;
    std::string line = "  " + std::string(label) + " " + std::string(labelText);
    // This is the offset of ": " within the last item's line. For "  2.8 Count   : 1" it is 14, so
    // "  2.9 Size" is padded to 14 characters before ": " is added.
    const size_t colon = last.valueStart - 2 - last.lineStart;
    if (line.size() < colon) line.append(colon - line.size(), ' ');
    line += ": ";
    ReplaceAll(formatted, "\r\n", "\r\n" + std::string(line.size() - 1, ' '));
    // The new item goes in before the CR LF that ends the last item's final continuation line, so
    // it follows that item directly.
    report.insert(last.valueEnd, "\r\n" + line + formatted);
    return true;
}

}  // namespace faultra
