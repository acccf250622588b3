/*
 * Keeps reports that could not enter the log as separate files beside it, and lists them for later
 * intake. Each report is written to a .part file, then renamed to a .pending name carrying a time
 * stamp, the process id and the error's identifier. PendingReports finds these files with a
 * wildcard next to the log and returns them sorted by path.
 */
#include "crash/config/PendingReports.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "crash/config/FileAccess.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

constexpr const char* kPendingExtension = ".pending";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/:");
    // The separator is kept, so the folder can be put directly before the bare names
    // FindFirstFileA returns; ':' covers a drive-relative path such as C:log.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "<log>.<time>-<process>-<identifier>.pending": the time first, so that
// names sort in the order the reports were made.
std::string IdentifierInName(const std::string& name) {
    const size_t end = name.size() - std::char_traits<char>::length(kPendingExtension);
    // rfind starting at the extension finds the last dash before it, so the identifier is the text
    // between that dash and ".pending".
    const size_t dash = name.rfind('-', end);
    return dash == std::string::npos ? std::string() : name.substr(dash + 1, end - dash - 1);
}

}  // namespace

void LeaveReportBesideLog(const std::string& logPath, const std::string& report, const std::string& exceptionId) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    char stamp[40];
    // Both FILETIME halves are printed as eight hex digits each, a fixed-width stamp whose text
    // order equals time order.
    std::snprintf(stamp, sizeof stamp, ".%08lX%08lX-%08lX-", now.dwHighDateTime, now.dwLowDateTime,
                  GetCurrentProcessId());
    const std::string name = logPath + stamp + exceptionId;
    const std::string partial = name + ".part";
    WriteWholeFile(partial, report);
    // The rename makes the complete file appear under its final name in one step. GetLastError is
    // read before DeleteFileA can change it.
    if (!MoveFileA(partial.c_str(), (name + kPendingExtension).c_str())) {
        const DWORD error = GetLastError();
        DeleteFileA(partial.c_str());
        throw rtl::EInOutError(error);
    }
}

std::vector<PendingReport> PendingReports(const std::string& logPath) {
    std::vector<PendingReport> reports;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((logPath + ".*" + kPendingExtension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return reports;
    const std::string folder = FolderOf(logPath);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            reports.push_back({folder + found.cFileName, IdentifierInName(found.cFileName)});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // All names share the folder and the log prefix, so sorting by path orders them by time stamp.
    std::sort(reports.begin(), reports.end(),
              [](const PendingReport& a, const PendingReport& b) { return a.file < b.file; });
    return reports;
}

}  // namespace faultra
