/*
 * Converts between a log's text and its list of stored reports: StoredReport normalizes the line
 * breaks of one report, and SplitLogText normalizes the whole text in the same way, then cuts it
 * after each triple break.
 */
#include "crash/config/LogText.h"

#include "base/PlainText.h"

namespace faultra {
namespace {

constexpr std::string_view kReportEnd = "\r\n\r\n\r\n";
constexpr std::string_view kTableMark = "-\r\n|";
// Shorter files hold no report.
constexpr size_t kLeastLogSize = 6;

std::string WithThreeBreaks(std::string text) {
    // Every trailing CR LF pair is dropped before three are added, so "A\r\n" becomes
    // "A\r\n\r\n\r\n".
    text.resize(text.size() - 2 * base::TrailingCrLfCount(text));
    return text += kReportEnd;
}

}  // namespace

std::string StoredReport(std::string_view report) { return WithThreeBreaks(base::WithCrLf(report)); }

std::vector<std::string> SplitLogText(std::string_view text) {
    std::vector<std::string> reports;
    if (text.size() < kLeastLogSize) return reports;
    const std::string whole = StoredReport(text);
    size_t start = 0;
    while (start < whole.size()) {
        // Line breaks beyond the three that end a report start no report.
        while (whole.compare(start, 2, "\r\n") == 0) start += 2;
        const size_t end = whole.find(kReportEnd, start);
        // Reached only when the skipped breaks run to the end, since the normalized text ends with
        // a report end.
        if (end == std::string::npos) break;
        std::string piece = whole.substr(start, end + kReportEnd.size() - start);
        if (piece.find(kTableMark) != std::string::npos) reports.push_back(std::move(piece));
        start = end + kReportEnd.size();
    }
    return reports;
}

}  // namespace faultra
