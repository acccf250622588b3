#include "tools/crashlab/LabReports.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/Events.h"

namespace crashlab {
namespace {

std::atomic<unsigned> announced{0};
void (*observer)() = nullptr;

// The class and message as the report shows them.
void Announce(const char* what, const faultra::TFaultraExceptionRecord& record) {
    ++announced;
    if (observer) observer();
    const std::string className = faultra::ReportTypeName(record.RaisedObject);
    const std::string message = faultra::ReportMessage(record.RaisedObject, record.OsExceptionInfo);
    std::printf("%s: %s: %s\n", what, className.c_str(), message.c_str());
    std::fflush(stdout);
}

void ReadNowhere(const faultra::TFaultraExceptionRecord&, std::vector<std::string>& lines) {
    volatile const int* volatile nowhere = nullptr;
    lines.push_back(std::to_string(*nowhere));
}

}  // namespace

void AnnounceReports(bool faultyEvent) {
    faultra::TFaultraLogHandlers handlers;
    handlers.ExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("report", record);
    };
    handlers.HandledExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("handled report", record);
    };
    if (faultyEvent) handlers.CustomDataRequest = ReadNowhere;
    faultra::SetGlobalEventHandlers(std::move(handlers));
}

unsigned ReportsSoFar() { return announced; }

void SetReportObserver(void (*newObserver)()) { observer = newObserver; }

}  // namespace crashlab
