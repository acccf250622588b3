#pragma once
#include <string>
#include <vector>

namespace faultra {

// Reports a process could not store because another one kept the log too
// long: each waits in a file of its own beside the log until the next
// process that stores a report takes it in.

struct PendingReport {
    std::string file;
    std::string exceptionId;  // the error's identifier, kept in the file's name
};

// Leaves the report of the error `exceptionId` beside the log. The file
// appears whole or not at all, so that a reader never takes in half a
// report. Raises rtl::EInOutError when it cannot be written.
void LeaveReportBesideLog(const std::string& logPath, const std::string& report, const std::string& exceptionId);

// The reports waiting beside the log, oldest first.
std::vector<PendingReport> PendingReports(const std::string& logPath);

}  // namespace faultra
