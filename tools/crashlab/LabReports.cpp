#include "tools/crashlab/LabReports.h"

#include <cstdio>
#include <string>

#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/Events.h"

namespace crashlab {
namespace {

// The class and message as the report shows them.
void Announce(const char* what, const faultra::TFaultraExceptionRecord& record) {
    const std::string className = faultra::ReportTypeName(record.RaisedObject);
    const std::string message = faultra::ReportMessage(record.RaisedObject, record.OsExceptionInfo);
    std::printf("%s: %s: %s\n", what, className.c_str(), message.c_str());
    std::fflush(stdout);
}

}  // namespace

void AnnounceReports() {
    faultra::TFaultraLogHandlers handlers;
    handlers.ExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("report", record);
    };
    handlers.HandledExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("handled report", record);
    };
    faultra::SetGlobalEventHandlers(std::move(handlers));
}

}  // namespace crashlab
