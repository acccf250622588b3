#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crash/config/ExceptionRecord.h"

namespace faultra {

// The steps around which the program is told what the handling does.
enum class TFaultraLogAction : int32_t {
    ShowingError,
    ShownError,
    SavingLog,
    SavedLog,
    SendingEmail,
    SentEmail,
    SendingWeb,
    SentWeb,
    TerminateChosen,
};

// One set of handlers; an empty member takes no part. A handler may change
// what it gets by reference, and the runtime reads it back.
struct TFaultraLogHandlers {
    // `handle` starts true; false skips the runtime's own handling.
    std::function<void(const TFaultraExceptionRecord&, bool& handle)> ExceptionNotify;
    std::function<void(const TFaultraExceptionRecord&, bool& handle)> HandledExceptionNotify;
    // Before a step `execute` starts true and false skips the step; after
    // it, it carries the step's success.
    std::function<void(const TFaultraExceptionRecord&, TFaultraLogAction, bool& execute)> ExceptionActionNotify;
    // `retry` starts false; true repeats the failed step.
    std::function<void(const TFaultraExceptionRecord&, TFaultraLogAction, bool& retry)> ExceptionErrorNotify;
    std::function<void(const TFaultraExceptionRecord&, std::vector<std::string>& lines)> CustomDataRequest;
    std::function<void(const TFaultraExceptionRecord&, std::vector<std::string>& files)> AttachedFilesRequest;
    // Lines of the form name=value.
    std::function<void(const TFaultraExceptionRecord&, std::vector<std::string>& fields)> CustomWebFieldsRequest;
    std::function<void(const TFaultraExceptionRecord&, bool& result)> CustomButtonClick;
    std::function<void(const TFaultraExceptionRecord&, std::string& password)> PasswordRequest;
};

// The registrations of this module (TFaultraLogList). Handlers are reached
// newest registration first, then the global handlers.
using EventRegistration = int;
EventRegistration RegisterEventHandlers(TFaultraLogHandlers handlers);
void UnregisterEventHandlers(EventRegistration registration);
// The program's global handler procedures, reached after every registration.
void SetGlobalEventHandlers(TFaultraLogHandlers handlers);

// Raising an event for the current record: first the exported entry point
// of the module that raised the error, when that is another module carrying
// the runtime, then this module's own handlers.
void RaiseExceptionNotify(const TFaultraExceptionRecord& record, bool& handle);
void RaiseHandledExceptionNotify(const TFaultraExceptionRecord& record, bool& handle);
void RaiseExceptionActionNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& execute);
void RaiseExceptionErrorNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& retry);
void RaiseCustomDataRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& lines);
void RaiseAttachedFilesRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& files);
void RaiseCustomWebFieldsRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& fields);
void RaiseCustomButtonClick(const TFaultraExceptionRecord& record, bool& result);

// This module's own handlers only (what an entry point raises for its caller).
namespace own {
void ExceptionNotify(const TFaultraExceptionRecord& record, bool& handle);
void HandledExceptionNotify(const TFaultraExceptionRecord& record, bool& handle);
void ExceptionActionNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& execute);
void ExceptionErrorNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& retry);
void CustomDataRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& lines);
void AttachedFilesRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& files);
void CustomWebFieldsRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& fields);
void CustomButtonClick(const TFaultraExceptionRecord& record, bool& result);
void PasswordRequest(const TFaultraExceptionRecord& record, std::string& password);
}  // namespace own

}  // namespace faultra
