/*
 * Installs the lab's global event handlers on the crash runtime and keeps the shared state they
 * use: a count of announced reports, an optional observer and a budget of send retries.
 * AnnounceReports builds a new handler set and passes it to SetGlobalEventHandlers. Except the
 * web-fields one, the handlers capture nothing, so whatever they must share lives in the variables
 * of this file. ReportsSoFar and SetReportObserver read and set that state.
 */
#include "tools/crashlab/LabReports.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "crash/capture/Warnings.h"
#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/Events.h"

namespace crashlab {
namespace {

// Atomic because reports are handled on the thread that raised them, while ReportsSoFar may be
// read from another.
std::atomic<unsigned> announced{0};
void (*observer)() = nullptr;
// How often a failed sending may still be asked for again.
std::atomic<unsigned> sendRetriesLeft{0};

// The class and message as the report shows them.
void Announce(const char* what, const faultra::TFaultraExceptionRecord& record) {
    // The count rises and the observer runs before the line is printed.
    ++announced;
    if (observer) observer();
    const std::string className = faultra::ReportTypeName(record.RaisedObject);
    const std::string message = faultra::ReportMessage(record.RaisedObject, record.OsExceptionInfo);
    std::printf("%s: %s: %s\n", what, className.c_str(), message.c_str());
    std::fflush(stdout);
}

// Reads through a volatile null pointer inside the runtime's custom data request, so the access
// violation happens there and to_string never runs.
void ReadNowhere(const faultra::TFaultraExceptionRecord&, std::vector<std::string>& lines) {
    volatile const int* volatile nowhere = nullptr;
    lines.push_back(std::to_string(*nowhere));
}

// Each field by its name: a retried sending asks again with the same list.
void SetFields(std::vector<std::string>& fields, const std::vector<std::string>& wanted) {
    for (const std::string& field : wanted) {
        // The key is the text up to and including '=', so "user=bob" gives "user=". A field with
        // no '=' gives an empty key, since npos + 1 wraps to 0. An empty key matches the first
        // entry already present.
        const std::string name = field.substr(0, field.find('=') + 1);
        const auto same = std::find_if(fields.begin(), fields.end(),
                                       [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        // Replacing instead of appending keeps each name once when a retried sending calls the
        // handler again with the fields already added.
        if (same == fields.end())
            fields.push_back(field);
        else
            *same = field;
    }
}

const char* ChannelOf(faultra::TFaultraLogAction action) {
    using faultra::TFaultraLogAction;
    // Every action other than the two e-mail ones counts as web.
    return action == TFaultraLogAction::SendingEmail || action == TFaultraLogAction::SentEmail ? "e-mail" : "web";
}

// A warning of several lines on one: its line breaks shown as "\r" and "\n".
std::string OneLine(const std::string& text) {
    std::string line;
    // For example, the four characters a, CR, LF, b become the six characters a\r\nb with literal
    // backslashes.
    for (const char c : text) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return line;
}

void AnnounceSending(const faultra::TFaultraExceptionRecord&, faultra::TFaultraLogAction action, bool& execute) {
    using faultra::TFaultraLogAction;
    // Only the sending and sent actions print; execute is shown but never changed here.
    if (action == TFaultraLogAction::SendingEmail || action == TFaultraLogAction::SendingWeb)
        std::printf("sending: %s\n", ChannelOf(action));
    else if (action == TFaultraLogAction::SentEmail || action == TFaultraLogAction::SentWeb)
        std::printf("sent: %s %s\n", ChannelOf(action), execute ? "yes" : "no");
    std::fflush(stdout);
}

}  // namespace

void AnnounceReports(bool faultyEvent, unsigned sendRetries, const std::vector<std::string>& webFields) {
    faultra::TFaultraLogHandlers handlers;
    handlers.ExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("report", record);
    };
    handlers.HandledExceptionNotify = [](const faultra::TFaultraExceptionRecord& record, bool&) {
        Announce("handled report", record);
    };
    if (faultyEvent) handlers.CustomDataRequest = ReadNowhere;
    if (!webFields.empty()) {
        handlers.CustomWebFieldsRequest = [webFields](const faultra::TFaultraExceptionRecord&,
                                                      std::vector<std::string>& fields) {
            SetFields(fields, webFields);
        };
    }
    handlers.ExceptionActionNotify = AnnounceSending;
    // Shared: the runtime calls copies of the handler.
    sendRetriesLeft = sendRetries;
    handlers.ExceptionErrorNotify = [](const faultra::TFaultraExceptionRecord&, faultra::TFaultraLogAction action,
                                       bool& retry) {
        // Only failures after a sending attempt are announced and may be retried; every other
        // action returns with retry as it came.
        if (action != faultra::TFaultraLogAction::SentEmail && action != faultra::TFaultraLogAction::SentWeb) return;
        std::printf("send failed: %s: %s\n", ChannelOf(action), OneLine(faultra::CurrentWarning().text).c_str());
        std::fflush(stdout);
        // With sendRetries 2, the first two failures set retry, and the third only prints.
        if (sendRetriesLeft > 0) {
            --sendRetriesLeft;
            retry = true;
        }
    };
    faultra::SetGlobalEventHandlers(std::move(handlers));
}

unsigned ReportsSoFar() { return announced; }

void SetReportObserver(void (*newObserver)()) { observer = newObserver; }

}  // namespace crashlab
