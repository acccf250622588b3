#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crash/config/StoredReportParts.h"

namespace faultra {

// The log file of reports, held in memory while a report is stored or
// shown. Reports are kept as the file holds them (see LogText.h).
class TLogFile {
public:
    // Runs the path check with its fall-back folder; when the file then
    // exists it is opened (for reading only when it must exist, others
    // always let in) and loaded. A file that cannot be opened raises
    // rtl::EInOutError; a path that fails the check leaves the log without
    // a file, and nothing is ever written.
    TLogFile(std::string path, bool mustExist);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Where the log lives after the path check; empty when nowhere.
    const std::string& path() const { return path_; }

    // With `capacity` reports or more held (-1: no limit), the oldest go
    // until one less remain; then the report is added.
    void AddReport(std::string_view text, int capacity);
    // The last report that reads `text` now reads `replacement`; false when
    // the log holds no such report.
    bool ReplaceReport(std::string_view text, std::string_view replacement);
    // Writes every report from the file's start and cuts the file there,
    // creating it when needed.
    void Flush();

    int ReportCount() const { return static_cast<int>(reports_.size()); }
    const std::string& report(int index) const { return reports_.at(static_cast<size_t>(index)); }
    // Every report, each followed by one more line break.
    std::string WholeText() const;

    // The last report in which one of the labels carries its paired value, or -1.
    int FindReport(const std::vector<std::pair<std::string, std::string>>& labelsAndValues) const;
    // See ReportItemValue; empty for an index out of range.
    std::string GetValue(std::string_view label, int index) const;
    // See SetReportItemValue; the report keeps its three closing line breaks.
    void SetValue(std::string_view label, std::string_view value, int index, std::string_view labelText);

    std::string GeneralPart(int index) const { return GeneralPartOf(report(index)); }
    std::string TablePart(int index) const { return TablePartOf(report(index)); }
    std::string Section(int index, ReportSection section) const { return SectionOf(report(index), section); }

    // Writes the XML copy of every report (see LogXmlCopy.h).
    void SaveXmlCopy(const std::string& fileName) const;

private:
    std::string path_;
    void* file_ = nullptr;  // the open file, or null while none exists
    std::vector<std::string> reports_;
};

}  // namespace faultra
