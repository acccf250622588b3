// A second module of the process, built apart from the runtime: it reaches
// the program's entry points by name, as another module's runtime does.
#include <windows.h>

#include <cstring>
#include <string>

#include "crash/capture/threads/ThreadRecord.h"
#include "crash/config/EventEntryPoints.h"

using faultra::FaultraTextList;
using faultra::TFaultraExceptionRecord;
using faultra::ThreadRecord;

namespace {

template <class EntryPoint>
EntryPoint Entry(const char* name) {
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name)));
}

void __stdcall Collect(void* owner, const char* line) {
    auto* added = static_cast<std::string*>(owner);
    *added += line;
    *added += '\n';
}

}  // namespace

extern "C" {

// Raises a flag event (with an action for the action and error events) and
// answers the flag the program's handlers left; -1 without the entry point.
__declspec(dllexport) int __stdcall RaiseFlagEvent(const char* entry, int action, int flag) {
    uint8_t value = static_cast<uint8_t>(flag);
    if (action < 0) {
        auto point = Entry<faultra::FlagEntryPoint>(entry);
        if (!point) return -1;
        point(TFaultraExceptionRecord{}, &value);
    } else {
        auto point = Entry<faultra::ActionEntryPoint>(entry);
        if (!point) return -1;
        point(TFaultraExceptionRecord{}, action, &value);
    }
    return value;
}

// Raises a list event with one line; the lines the handlers added come
// back, each ended by a line feed.
__declspec(dllexport) int __stdcall RaiseListEvent(const char* entry, const char* line, char* added, int size) {
    auto point = Entry<faultra::ListEntryPoint>(entry);
    if (!point) return -1;
    std::string collected;
    const char* items[] = {line};
    const FaultraTextList list{1, items, &collected, Collect};
    point(TFaultraExceptionRecord{}, &list);
    lstrcpynA(added, collected.c_str(), size);
    return static_cast<int>(collected.size());
}

// Asks for the password (with or without a record); answers its length.
__declspec(dllexport) int __stdcall AskPassword(int withRecord, char* password, int maxLength) {
    uint8_t buffer[256] = {};
    if (withRecord) {
        auto point = Entry<faultra::PasswordRequestEventEx>(faultra::kPasswordRequestExEntry);
        if (!point) return -1;
        point(TFaultraExceptionRecord{}, buffer, maxLength);
    } else {
        auto point = Entry<faultra::PasswordRequestEvent>(faultra::kPasswordRequestEntry);
        if (!point) return -1;
        point(buffer, maxLength);
    }
    std::memcpy(password, buffer + 1, buffer[0]);
    password[buffer[0]] = '\0';
    return buffer[0];
}

__declspec(dllexport) int __stdcall AskLastDelphiException() {
    auto point = Entry<uint8_t(__stdcall*)()>("FaultraLog_LastDelphiException");
    return point ? point() : -1;
}

// Mirrors a thread of this module into the program's registry: created,
// then resumed by the calling thread.
__declspec(dllexport) int __stdcall MirrorThread(DWORD threadId, HANDLE handle) {
    auto created = Entry<void(__stdcall*)(const ThreadRecord*)>("FaultraLog_CallCreateThread");
    auto resumed = Entry<void(__stdcall*)(HANDLE, const ThreadRecord*)>("FaultraLog_CallResumeThread");
    if (!created || !resumed) return -1;
    ThreadRecord record{};
    record.ThreadId = threadId;
    record.ThreadHandle = handle;
    record.PriorityHint = faultra::kNoPriority;
    created(&record);
    record.ResumerThreadId = GetCurrentThreadId();
    resumed(handle, &record);
    return 0;
}

__declspec(dllexport) int __stdcall LeaveRegistry() {
    auto point = Entry<void(__stdcall*)()>("FaultraLog_CallExitThread");
    if (!point) return -1;
    point();
    return 0;
}

__declspec(dllexport) void* __stdcall MapSystemException(EXCEPTION_RECORD* record, CONTEXT* context) {
    auto point = Entry<void*(__stdcall*)(EXCEPTION_RECORD*, CONTEXT*, uint8_t)>("FaultraLog_CallExceptObject");
    return point ? point(record, context, 0) : nullptr;
}

__declspec(dllexport) int __stdcall HandRaiseOn(uintptr_t stackPosition, const ULONG_PTR* parameters) {
    auto point =
        Entry<void(__stdcall*)(DWORD, DWORD, DWORD, uintptr_t, const ULONG_PTR*)>("FaultraLog_CallGeneralRaise");
    if (!point) return -1;
    point(0x0EEDFADE, 1, 7, stackPosition, parameters);
    return 0;
}

__declspec(dllexport) int __stdcall HandExceptionOn(void* object, void* address) {
    auto point = Entry<uint8_t(__stdcall*)(void*, void*, uint8_t, HMODULE)>("ExceptionManager");
    if (!point) return -1;
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&HandExceptionOn), &self);
    return point(object, address, 1, self);
}
}
