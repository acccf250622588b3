#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "crash/config/ExceptionRecord.h"

namespace faultra {

class TFaultraModuleOptionsEx;
class TFaultraStackList;
class TFaultraThreadsList;
struct ReportText;

// How the code that caught the exception reached it: an ordinary catch, a
// safe-call method, or the library's thread procedure.
enum class CatchKind : uint8_t { Ordinary = 0, SafeCall = 1, ThreadProcedure = 2 };

// Where the report is to appear: decided by the kind of program, on the
// desktop (dialog, or console text in a console program), as a web page.
enum class DisplayMode : uint8_t { Automatic = 0, Desktop = 1, WebPage = 2 };

enum class DialogKind : uint8_t { None = 0, MessageBox = 1, Compact = 2, Detailed = 3 };

// How the handling goes on after the filters: full handling, leaving the
// exception to the caller's previous handling, or nothing at all.
enum class HandlerAction : uint8_t { Nothing = 0, Previous = 1, Full = 2 };

// What the end of handling does: nothing, terminate, or restart.
enum class EndAction : uint8_t { None = 0, Terminate = 1, Restart = 2 };

// What the thrown object is, decided once when the dispatcher takes it.
struct ThrownObjectFacts {
    const std::type_info* type = nullptr;  // null when its header is unreadable
    bool libraryException = false;         // an rtl::Exception with sound class records
    std::string className;                 // as the object names itself
    std::string message;                   // its own message, "" without one
    std::string reportTypeName;            // the type the report shows
    std::string reportMessage;             // the message the report shows
};

// The faulting thread and where its call stack is read.
struct FaultingThread {
    DWORD id = 0;
    CONTEXT* context = nullptr;                  // null when not readable
    EXCEPTION_RECORD* osRecord = nullptr;        // null when not readable
    TFaultraStackList* preparedStack = nullptr;  // a call stack the capture point built
    uintptr_t stackCursor = 0;                   // where the walk starts
    uintptr_t stackTop = 0;                      // upper end of the stack to walk
    // When the walk reads a copy of the stack (stackCursor and stackTop
    // point into it): the thread's stack address the copy starts from.
    uintptr_t stackCopyOrigin = 0;
    std::string focusedControlClass;
    std::string focusedControlText;
    // For the screenshot: the focused window and the cursor shape of that moment.
    HWND focusedWindow = nullptr;
    HCURSOR cursor = nullptr;
};

// What the user chose in the dialogs; the handling fills it from the
// options first.
struct UserChoices {
    DialogKind dialog = DialogKind::None;
    bool send = false;
    bool attachScreenshot = false;
    bool copy = false;  // the report goes to the clipboard
    std::string reproduceSteps;
    std::string emailAddress;
    bool terminate = false;  // the program is to end (or restart) afterwards
    bool cancelled = false;  // closed with Esc or the close box
};

// The exception being handled, from the moment the dispatcher takes it to
// its end action. The handling's steps read and fill it; the dialogs,
// screenshot, delivery and web pages see the exception only through it.
struct ExceptionBeingHandled {
    ExceptionBeingHandled(void* object, void* address, bool libraryRaise);
    ~ExceptionBeingHandled();
    ExceptionBeingHandled(const ExceptionBeingHandled&) = delete;
    ExceptionBeingHandled& operator=(const ExceptionBeingHandled&) = delete;

    // What the capture point knows.
    void* object;
    void* receivedAddress;  // as the capture point gave it
    bool libraryRaise;
    bool handled = false;  // the program caught it: only reported
    CatchKind catchKind = CatchKind::Ordinary;
    HMODULE callingModule = nullptr;
    DisplayMode displayMode = DisplayMode::Automatic;
    FaultingThread thread;

    ThrownObjectFacts thrown;
    SYSTEMTIME time{};
    bool handlingDirectly = false;  // on the faulting thread, no exception thread

    // The block the program's event handlers and other modules receive.
    TFaultraExceptionRecord record{};

    std::unique_ptr<TFaultraModuleOptionsEx> options;
    std::shared_ptr<TFaultraThreadsList> threadSnapshot;
    std::shared_ptr<TFaultraStackList> stack;
    std::string bugIdentifier;
    bool duplicate = false;  // the log holds this bug identifier already
    std::shared_ptr<ReportText> report;
    std::string reportText;  // the report's full text; `record.ReportText` points here
    std::vector<std::string> customDataLines;
    // The report as the log holds it, stored before it is shown; empty when
    // it was not stored. What the user adds in the dialogs goes into that
    // entry afterwards.
    std::string loggedReport;
    // The last page a web program wrote, sent along when the options ask.
    std::string lastWebPage;

    // How many exceptions this process has handled, this one included.
    uint32_t handledInProcess = 0;
    // The part of the handling in progress, for the internal error entry.
    int progressSection = 0;
    HandlerAction action = HandlerAction::Full;
    bool filterApplied = false;
    std::string customMessage;  // from a filter, shown instead of the message
    std::string shownMessage;   // cleaned up, with the end note
    std::string endNote;        // why a restart became a termination
    bool continueHandling = true;
    UserChoices choices;
    EndAction endAction = EndAction::None;
    // The dispatcher's answer: whether the caller's own previous handling
    // runs as well.
    bool previousHandlingRuns = true;
    // The threads paused while the exception is handled.
    std::vector<HANDLE> pausedThreads;
    // The dialogs let the waiting faulting thread handle messages.
    std::atomic<bool> faultingThreadMayPump{false};

    // Sets the report's full text, for the record too.
    void setReportText(std::string text);
};

}  // namespace faultra
