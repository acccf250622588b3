/*
 * Loads a helper module that calls the program's exported entry points by name, then checks from
 * this side that the calls reached the program. Event entry points run the handlers registered
 * here and return their answers. Capture entry points write into the calling thread's capture
 * state, and thread entry points add and remove registry entries. ExceptionManager decides for an
 * exception handed over from that module. Each test loads the module named by ENTRY_POINT_CALLER
 * in SetUp and frees it in TearDown.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/Events.h"
#include "rtl/Exceptions.h"
#include "rtl/ThrownObjects.h"

// Every entry point of the program called from a second module of the
// process: the program's own handlers answer, its registry and its capture
// state change.
namespace {

class SecondModule : public ::testing::Test {
protected:
    void SetUp() override {
        // If loading fails, the assertion ends the test before any export is looked up.
        module_ = LoadLibraryA(ENTRY_POINT_CALLER);
        ASSERT_NE(module_, nullptr) << ENTRY_POINT_CALLER;
    }
    void TearDown() override { FreeLibrary(module_); }

    template <class F>
    F function(const char* name) {
        // A missing export fails the test by name but still returns null to the caller.
        auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    HMODULE module_ = nullptr;
};

// Handlers of the program that leave a trace of every call.
struct ProgramHandlers {
    // Trace of every handler call in order, compared whole at the end of the event test.
    std::vector<std::string> calls;
    faultra::EventRegistration registration;

    // Each handler records its name and sets its flag to the opposite of what the caller passes
    // in, so the returned value shows that the handler ran.
    ProgramHandlers() {
        faultra::TFaultraLogHandlers handlers;
        handlers.ExceptionNotify = [this](const faultra::TFaultraExceptionRecord&, bool& handle) {
            calls.push_back("notify");
            handle = false;
        };
        handlers.HandledExceptionNotify = [this](const faultra::TFaultraExceptionRecord&, bool& handle) {
            calls.push_back("handled notify");
            handle = false;
        };
        handlers.ExceptionActionNotify = [this](const faultra::TFaultraExceptionRecord&,
                                                faultra::TFaultraLogAction action, bool& execute) {
            calls.push_back("action " + std::to_string(static_cast<int>(action)));
            execute = false;
        };
        handlers.ExceptionErrorNotify = [this](const faultra::TFaultraExceptionRecord&, faultra::TFaultraLogAction,
                                               bool& retry) {
            calls.push_back("error");
            retry = true;
        };
        handlers.CustomButtonClick = [this](const faultra::TFaultraExceptionRecord&, bool& result) {
            calls.push_back("button");
            // Flipping the flag shows the handler saw the caller's value: a 1 passed in comes back
            // as 0.
            result = !result;
        };
        // Makes one list handler per event name. Each records the first line it was given and adds
        // one line naming the event, which the helper returns ended by a line feed.
        auto list = [this](const char* name) {
            return [this, name](const faultra::TFaultraExceptionRecord&, std::vector<std::string>& lines) {
                calls.push_back(std::string(name) + " " + (lines.empty() ? "" : lines.front()));
                lines.push_back(std::string(name) + " from the program");
            };
        };
        handlers.CustomDataRequest = list("data");
        handlers.AttachedFilesRequest = list("files");
        handlers.CustomWebFieldsRequest = list("fields");
        handlers.PasswordRequest = [this](const faultra::TFaultraExceptionRecord&, std::string& password) {
            calls.push_back("password");
            // This is 28 characters, more than the 10 the first request allows, so the answer must
            // be cut to the requested length.
            password = "a password longer than asked";
        };
        // The registration lasts as long as this object; the destructor unregisters it so later
        // tests find no leftover handlers.
        registration = faultra::RegisterEventHandlers(std::move(handlers));
    }
    ~ProgramHandlers() { faultra::UnregisterEventHandlers(registration); }
};

TEST_F(SecondModule, EventEntryPointsReachTheProgramsHandlers) {
    ProgramHandlers program;
    auto flagEvent = function<int(__stdcall*)(const char*, int, int)>("RaiseFlagEvent");
    EXPECT_EQ(flagEvent("FaultraLog_ExceptionNotifyEvent", -1, 1), 0);
    EXPECT_EQ(flagEvent("FaultraLog_HandledExceptionNotifyEvent", -1, 1), 0);
    // The action events get action 2, recorded as "action 2". The error handler sets retry, so a 0
    // passed in comes back as 1.
    EXPECT_EQ(flagEvent("FaultraLog_ExceptionActionNotifyEvent", 2, 1), 0);
    EXPECT_EQ(flagEvent("FaultraLog_ExceptionErrorNotifyEvent", 2, 0), 1);
    EXPECT_EQ(flagEvent("FaultraLog_CustomButtonClickEvent", -1, 1), 0);

    auto listEvent = function<int(__stdcall*)(const char*, const char*, char*, int)>("RaiseListEvent");
    char added[256];
    // Each short name maps to its exported entry, and the data event uses the Ex variant.
    for (const char* name : {"data", "files", "fields"}) {
        const std::string entry =
            std::string("FaultraLog_") + (std::string(name) == "data"    ? "CustomDataRequestEventEx"
                                          : std::string(name) == "files" ? "AttachedFilesRequestEvent"
                                                                         : "CustomWebFieldsRequestEvent");
        // The helper returns the collected length, so a positive value means at least one line
        // came back.
        ASSERT_GT(listEvent(entry.c_str(), "given", added, sizeof added), 0) << entry;
        EXPECT_EQ(std::string(added), std::string(name) + " from the program\n");
    }

    auto askPassword = function<int(__stdcall*)(int, char*, int)>("AskPassword");
    char password[256];
    // With a maximum of 10 the answer is cut to "a password"; with 255 all 28 characters come
    // back.
    EXPECT_EQ(askPassword(1, password, 10), 10);
    EXPECT_STREQ(password, "a password");
    EXPECT_EQ(askPassword(0, password, 255), 28);

    // Both password requests record "password", so the trace ends with it twice.
    const std::vector<std::string> expected = {"notify",     "handled notify", "action 2",     "error",    "button",
                                               "data given", "files given",    "fields given", "password", "password"};
    EXPECT_EQ(program.calls, expected);
}

// The capture entry points act on the calling thread. A library exception just caught is reported,
// a mapped access violation gets its class and saved state, and a general raise rewrites the saved
// context and the walk start.
TEST_F(SecondModule, CaptureEntryPointsRecordForTheCallingThread) {
    auto lastDelphi = function<int(__stdcall*)()>("AskLastDelphiException");
    try {
        throw rtl::EConvertError("a raise of the library");
    } catch (const rtl::Exception&) {
    }
    // The entry point answers 1 after the rtl exception just raised and caught on this thread.
    EXPECT_EQ(lastDelphi(), 1);

    auto map = function<void*(__stdcall*)(EXCEPTION_RECORD*, CONTEXT*)>("MapSystemException");
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<void*>(0x401000);
    record.NumberParameters = 2;
    CONTEXT context{};
    // This frame's address becomes the stack pointer, so the recorded walk start can be compared
    // with it.
    context.Esp = reinterpret_cast<DWORD>(__builtin_frame_address(0));
    context.Eip = 0x401000;
    void* object = map(&record, &context);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(faultra::ClassNameOf(object), "EAccessViolation");
    const faultra::TThreadCaptureState& state = faultra::CurrentCaptureState();
    EXPECT_EQ(state.SavedOsInfo.ExceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(state.WalkStart, context.Esp);

    auto raise = function<int(__stdcall*)(uintptr_t, const ULONG_PTR*)>("HandRaiseOn");
    // Parameter 0 gives the saved Eip less 5 (0x40122F), and parameter 2 gives Ebx (1). The stack
    // position passed beside them becomes the walk start.
    const ULONG_PTR parameters[7] = {0x401234, 0, 1, 2, 3, 4, 0x12345678};
    ASSERT_EQ(raise(0x12345678, parameters), 0);
    EXPECT_EQ(state.SavedContext.Eip, 0x401234u - 5);
    EXPECT_EQ(state.SavedContext.Ebx, 1u);
    EXPECT_EQ(state.WalkStart, 0x12345678u);
}

// Blocks until the stop event is set, so the thread stays alive while the registry is inspected.
DWORD WINAPI Idle(LPVOID stop) {
    WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE);
    return 0;
}

// Calls the helper's LeaveRegistry export on this thread, so the exit entry point acts for the
// calling thread.
DWORD WINAPI LeaveThroughTheEntryPoint(LPVOID leave) { return reinterpret_cast<int(__stdcall*)()>(leave)(); }

// A thread started straight through kernel32 is mirrored into the registry by the helper. A
// suspended thread of this process then leaves the registry through the exit entry point.
TEST_F(SecondModule, ThreadEntryPointsMirrorThreadsIntoTheRegistry) {
    faultra::TFaultraThreadsList& registry = *faultra::ThreadRegistry();
    const HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // Started past the program's wrappers, as another module's thread is.
    const HANDLE thread = reinterpret_cast<decltype(&CreateThread)>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateThread")))(nullptr, 0, Idle, stop, 0, &id);
    auto mirror = function<int(__stdcall*)(DWORD, HANDLE)>("MirrorThread");
    ASSERT_EQ(mirror(id, thread), 0);
    {
        faultra::TFaultraThreadsList::ReadLock hold(registry);
        const int index = registry.findById(id);
        ASSERT_GE(index, 0);
        // The mirrored record carries this thread as resumer, and BorrowedStack is 1.
        EXPECT_EQ(registry.at(index)->ResumerThreadId, GetCurrentThreadId());
        EXPECT_EQ(registry.at(index)->BorrowedStack, 1);
    }
    SetEvent(stop);
    // The wait is bounded, so a thread that never ends cannot hang the test.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(stop);

    // A thread of this process leaves the registry through the entry point.
    const HANDLE leaver =
        CreateThread(nullptr, 0, LeaveThroughTheEntryPoint,
                     reinterpret_cast<void*>(GetProcAddress(module_, "LeaveRegistry")), CREATE_SUSPENDED, &id);
    {
        faultra::TFaultraThreadsList::ReadLock hold(registry);
        // The thread is already listed while still suspended, before it has run.
        EXPECT_GE(registry.findById(id), 0);
    }
    ResumeThread(leaver);
    WaitForSingleObject(leaver, 10000);
    CloseHandle(leaver);
    faultra::TFaultraThreadsList::ReadLock hold(registry);
    // Once the thread has called the exit entry point and ended, its id is no longer found.
    EXPECT_LT(registry.findById(id), 0);
}

// An EAbort handed over gets 1 and no notification. A std::runtime_error gets 0 after one
// notification, so the count ends at 1.
TEST_F(SecondModule, ExceptionManagerAnswersForTheOtherModule) {
    auto handOn = function<int(__stdcall*)(void*, void*)>("HandExceptionOn");
    int notified = 0;
    faultra::TFaultraLogHandlers handlers;
    handlers.ExceptionNotify = [&notified](const faultra::TFaultraExceptionRecord&, bool&) { ++notified; };
    const auto registration = faultra::RegisterEventHandlers(std::move(handlers));
    try {
        throw rtl::EAbort("");
    } catch (...) {
        EXPECT_EQ(handOn(rtl::CurrentThrownObject(), nullptr), 1) << "an EAbort is left to the caller";
    }
    try {
        throw std::runtime_error("from the other module");
    } catch (...) {
        EXPECT_EQ(handOn(rtl::CurrentThrownObject(), nullptr), 0) << "dealt with";
    }
    faultra::UnregisterEventHandlers(registration);
    EXPECT_EQ(notified, 1);
}

}  // namespace
