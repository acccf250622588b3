/*
 * Holds a log file's reports in memory between loading and writing them back. The constructor
 * checks the path, keeps the file open and splits its text into stored reports; AddReport,
 * ReplaceReport and SetValue change that list, and Flush rewrites the whole file from it, creating
 * the file when none was found. Because every report keeps its stored form, plain concatenation
 * gives the file's text.
 */
#include "crash/config/LogFile.h"

#include <windows.h>

#include "crash/config/FileAccess.h"
#include "crash/config/LogFilePath.h"
#include "crash/config/LogText.h"
#include "crash/config/LogXmlCopy.h"
#include "crash/config/ReportItemValue.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

[[noreturn]] void RaiseLastError() { throw rtl::EInOutError(GetLastError()); }

std::string ReadToEnd(HANDLE file) {
    std::string text;
    char buffer[65536];
    // Reads in 64 KiB pieces until a read returns no bytes at the end of the file or fails.
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

}  // namespace

TLogFile::TLogFile(std::string path, bool mustExist) : path_(std::move(path)) {
    if (!CheckPathWithFallback(path_, true, mustExist)) {
        // With no path, Flush returns at once, so this log is never written.
        path_.clear();
        return;
    }
    // A missing file leaves the log empty and without a handle; Flush creates it later.
    if (GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    const DWORD access = mustExist ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = CreateFileA(path_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseLastError();
    file_ = file;
    reports_ = SplitLogText(ReadToEnd(file));
}

TLogFile::~TLogFile() {
    if (file_) CloseHandle(file_);
}

void TLogFile::AddReport(std::string_view text, int capacity) {
    if (capacity >= 0) {
        // One fewer than the capacity is kept to make room: capacity 3 with 5 held erases the
        // oldest 3, leaving 3 after the add; capacity 0 still ends with the one new report.
        const size_t keep = capacity > 0 ? static_cast<size_t>(capacity) - 1 : 0;
        if (reports_.size() > keep) reports_.erase(reports_.begin(), reports_.end() - static_cast<ptrdiff_t>(keep));
    }
    reports_.push_back(StoredReport(text));
}

bool TLogFile::ReplaceReport(std::string_view text, std::string_view replacement) {
    // Compared in stored form, so the caller's line breaks need not match the file's; searching
    // from the back makes the newest match win.
    const std::string stored = StoredReport(text);
    for (auto report = reports_.rbegin(); report != reports_.rend(); ++report) {
        if (*report != stored) continue;
        *report = StoredReport(replacement);
        return true;
    }
    return false;
}

void TLogFile::Flush() {
    if (path_.empty()) return;
    if (!file_) {
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) RaiseLastError();
        file_ = file;
    }
    std::string text;
    for (const std::string& stored : reports_) text += stored;
    // Writing from the start and then cutting at the end drops whatever a longer earlier text left
    // behind.
    if (SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) RaiseLastError();
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // WriteFile may write only part of the text, so the loop goes on; zero bytes written
        // raises instead of looping forever.
        if (!WriteFile(file_, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
            written == 0) {
            RaiseLastError();
        }
        done += written;
    }
    if (!SetEndOfFile(file_)) RaiseLastError();
}

std::string TLogFile::WholeText() const {
    std::string text;
    for (const std::string& stored : reports_) text += stored + "\r\n";
    return text;
}

int TLogFile::FindReport(const std::vector<std::pair<std::string, std::string>>& labelsAndValues) const {
    // Newest report first; within it the pairs are tried in order, and an empty list gives -1.
    for (int index = ReportCount() - 1; index >= 0; --index) {
        for (const auto& [label, value] : labelsAndValues) {
            if (GetValue(label, index) == value) return index;
        }
    }
    return -1;
}

std::string TLogFile::GetValue(std::string_view label, int index) const {
    if (index < 0 || index >= ReportCount()) return {};
    return ReportItemValue(reports_[static_cast<size_t>(index)], label);
}

void TLogFile::SetValue(std::string_view label, std::string_view value, int index, std::string_view labelText) {
    if (index < 0 || index >= ReportCount()) return;
    std::string& stored = reports_[static_cast<size_t>(index)];
    // Restored to stored form only after a change, bringing back the three closing line breaks.
    if (SetReportItemValue(stored, label, value, labelText)) stored = StoredReport(stored);
}

void TLogFile::SaveXmlCopy(const std::string& fileName) const { WriteWholeFile(fileName, LogXmlCopy(reports_)); }

}  // namespace faultra
