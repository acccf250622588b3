#include "tools/crashlab/LabReports.h"

#include <cstdio>
#include <string>

#include "crash/capture/ThrownObject.h"
#include "crash/config/Events.h"

namespace crashlab {
namespace {

void Announce(const char* what, const faultra::TFaultraExceptionRecord& record) {
    const std::string className = faultra::ClassNameOf(record.RaisedObject);
    const std::string message = faultra::MessageOf(record.RaisedObject);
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
