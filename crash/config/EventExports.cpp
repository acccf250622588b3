// The entry points through which the runtime of another module that handles
// an error of this module reaches this module's own handlers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crash/config/EventEntryPoints.h"
#include "crash/config/Events.h"

using faultra::FaultraTextList;
using faultra::TFaultraExceptionRecord;
using faultra::TFaultraLogAction;

namespace {

// The caller's record is this module's current one for the length of a call.
class CallerRecord {
public:
    // The copy gives SetCurrentExceptionRecord a pointer that stays valid for the whole scope. The
    // previous current record is saved so the destructor can put it back, even when a handler
    // throws.
    explicit CallerRecord(const TFaultraExceptionRecord& record)
        : copy_(record), saved_(faultra::CurrentExceptionRecord()) {
        faultra::SetCurrentExceptionRecord(&copy_);
    }
    ~CallerRecord() { faultra::SetCurrentExceptionRecord(saved_); }
    // Copying is deleted so that the saved record is restored exactly once.
    CallerRecord(const CallerRecord&) = delete;
    CallerRecord& operator=(const CallerRecord&) = delete;

    const TFaultraExceptionRecord& record() const { return copy_; }

private:
    TFaultraExceptionRecord copy_;
    TFaultraExceptionRecord* saved_;
};

template <class Raise>
void ServeFlag(const TFaultraExceptionRecord& record, uint8_t* flag, Raise raise) {
    const CallerRecord scope(record);
    // A null flag is read as false and is never written back.
    bool value = flag && *flag;
    raise(scope.record(), value);
    if (flag) *flag = value;
}

template <class Raise>
void ServeAction(const TFaultraExceptionRecord& record, int32_t action, uint8_t* flag, Raise raise) {
    // The action arrives as int32_t and is cast to TFaultraLogAction as it stands.
    ServeFlag(record, flag, [action, raise](const TFaultraExceptionRecord& own, bool& value) {
        raise(own, static_cast<TFaultraLogAction>(action), value);
    });
}

// The caller's lines become this module's own; lines its handlers add go
// back to the caller's list.
template <class Raise>
void ServeList(const TFaultraExceptionRecord& record, const FaultraTextList* list, Raise raise) {
    const CallerRecord scope(record);
    std::vector<std::string> lines;
    if (list)
        for (uint32_t i = 0; i < list->Count; ++i) lines.emplace_back(list->Items[i] ? list->Items[i] : "");
    // given marks where the caller's lines end. Only lines appended after it go back through
    // Append, so edits to the caller's own lines stay here. If the caller passes 2 lines and
    // handlers add 1, Append is called once, with lines[2].
    const size_t given = lines.size();
    raise(scope.record(), lines);
    if (list && list->Append)
        for (size_t i = given; i < lines.size(); ++i) list->Append(list->Owner, lines[i].c_str());
}

void ServePassword(const TFaultraExceptionRecord& record, uint8_t* shortString, int32_t maxLength) {
    if (!shortString) return;
    const CallerRecord scope(record);
    // The buffer is a length-prefixed string: byte 0 holds the length and the characters follow,
    // with no terminator.
    std::string password(reinterpret_cast<const char*>(shortString + 1), shortString[0]);
    faultra::own::PasswordRequest(scope.record(), password);
    // The result is limited by both maxLength (clamped to 0..255) and the one-byte length field. A
    // 400-character password with maxLength 300 is cut to 255, and a negative maxLength writes a
    // length of 0.
    const size_t length = std::min<size_t>(password.size(), static_cast<size_t>(std::clamp(maxLength, 0, 255)));
    shortString[0] = static_cast<uint8_t>(length);
    std::memcpy(shortString + 1, password.data(), length);
}

}  // namespace

extern "C" {

// Events.cpp finds these exports by name with GetProcAddress-style lookup, so their names and
// __stdcall signatures must match EventEntryPoints.h.
__declspec(dllexport) void __stdcall FaultraLog_ExceptionNotifyEvent(TFaultraExceptionRecord record, uint8_t* handle) {
    ServeFlag(record, handle, faultra::own::ExceptionNotify);
}

__declspec(dllexport) void __stdcall FaultraLog_HandledExceptionNotifyEvent(TFaultraExceptionRecord record,
                                                                            uint8_t* handle) {
    ServeFlag(record, handle, faultra::own::HandledExceptionNotify);
}

__declspec(dllexport) void __stdcall FaultraLog_ExceptionActionNotifyEvent(TFaultraExceptionRecord record,
                                                                           int32_t action, uint8_t* execute) {
    ServeAction(record, action, execute, faultra::own::ExceptionActionNotify);
}

__declspec(dllexport) void __stdcall FaultraLog_ExceptionErrorNotifyEvent(TFaultraExceptionRecord record,
                                                                          int32_t action, uint8_t* retry) {
    ServeAction(record, action, retry, faultra::own::ExceptionErrorNotify);
}

__declspec(dllexport) void __stdcall FaultraLog_CustomDataRequestEventEx(TFaultraExceptionRecord record,
                                                                         const FaultraTextList* lines) {
    ServeList(record, lines, faultra::own::CustomDataRequest);
}

__declspec(dllexport) void __stdcall FaultraLog_AttachedFilesRequestEvent(TFaultraExceptionRecord record,
                                                                          const FaultraTextList* files) {
    ServeList(record, files, faultra::own::AttachedFilesRequest);
}

__declspec(dllexport) void __stdcall FaultraLog_CustomWebFieldsRequestEvent(TFaultraExceptionRecord record,
                                                                            const FaultraTextList* fields) {
    ServeList(record, fields, faultra::own::CustomWebFieldsRequest);
}

__declspec(dllexport) void __stdcall FaultraLog_CustomButtonClickEvent(TFaultraExceptionRecord record,
                                                                       uint8_t* result) {
    ServeFlag(record, result, faultra::own::CustomButtonClick);
}

__declspec(dllexport) void __stdcall FaultraLog_PasswordRequestEventEx(TFaultraExceptionRecord record,
                                                                       uint8_t* shortString, int32_t maxLength) {
    ServePassword(record, shortString, maxLength);
}

__declspec(dllexport) void __stdcall FaultraLog_PasswordRequestEvent(uint8_t* shortString, int32_t maxLength) {
    // This entry point carries no record, so handlers see a value-initialized
    // TFaultraExceptionRecord.
    ServePassword(TFaultraExceptionRecord{}, shortString, maxLength);
}
}
