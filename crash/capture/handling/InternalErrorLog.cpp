/*
 * Reports faults in the runtime's own handling code to developers. ReportInternalError first
 * learns the exception in flight by rethrowing it. It stops for silent exceptions, and it stops
 * when the program runs neither in the development environment nor under a debugger. Otherwise it
 * writes one line to debugger output and gathers the facts: date, system, a byte dump and resolved
 * location of the fault address, section, last handled class and call stack. InternalErrorText
 * renders these into a log beside the program, and only once that log is written is the user asked
 * whether to send it, through the SendFileByMailClient hook or else by hand.
 */
#include "crash/capture/handling/InternalErrorLog.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "base/MemoryAccess.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/Warnings.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/config/LogFilePath.h"
#include "crash/config/OperatingSystem.h"
#include "crash/config/ProtectedSection.h"
#include "crash/config/TimeTexts.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "rtl/Exceptions.h"

namespace faultra {

const char* const kSupportAddress = "support@faultra.example";

namespace {

// Default for HandledExceptionClass: an empty class name until the handler installs its own.
std::string NoHandledException() { return {}; }

// Marks an internal error as being reported for the guard's lifetime; the destructor clears the
// mark on every return path of ReportInternalError that follows the guard.
struct InProgress {
    InProgress() { SetInternalErrorInProgress(true); }
    ~InProgress() { SetInternalErrorInProgress(false); }
};

// Eight uppercase hex digits of the low 32 bits, zero padded: 0x401A becomes "0000401A".
std::string Hex8(uintptr_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// Entries without a module give instance 0 and an empty file path, so their lines still format.
uint32_t ModuleInstance(const TFaultraStackEntry& entry) { return entry.Module ? entry.Module->Instance : 0; }
std::string ModuleFile(const TFaultraStackEntry& entry) {
    return entry.Module ? entry.Module->FilePath : std::string();
}

// What is in flight: class name, message, and whether it is one the log
// must stay quiet about.
struct CurrentException {
    std::string className;
    std::string message = "General internal error.";
    bool silent = false;
    bool external = false;
};

// With no exception in flight, or one of neither known kind, the default message and an empty
// class name remain.
CurrentException InspectCurrentException() {
    CurrentException current;
    std::exception_ptr error = std::current_exception();
    if (!error) return current;
    try {
        std::rethrow_exception(error);
    } catch (const rtl::Exception& e) {
        current.className = e.className();
        current.message = e.message();
        // Silent covers classes inheriting from EAbort or EFaultraSocketError; external ones
        // (EExternal) keep their address unchanged in ReportInternalError.
        current.silent = e.inheritsFrom("EAbort") || e.inheritsFrom("EFaultraSocketError");
        current.external = e.inheritsFrom("EExternal");
    } catch (const std::exception& e) {
        int status = 0;
        // When demangling fails the raw type name is used; free accepts the null result.
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        current.className = name ? name : typeid(e).name();
        std::free(name);
        current.message = e.what();
    } catch (...) {
    }
    return current;
}

// Where the frames of the fault are: from the raise on (it may have left
// them below the handler's own frames), or here inside the development
// environment.
uint32_t WalkStartOfThisThread() {
    const uintptr_t walkStart = CurrentCaptureState().WalkStart;
    // Zero means walk from the current frame: used inside the development environment or when no
    // raise point was recorded for this thread.
    return walkStart && !InsideDevelopmentEnvironment() ? static_cast<uint32_t>(walkStart) : 0;
}

// One line per frame, e.g. "00 $0040100A - [00400000] C:\p\app.exe - Unit - Class - Proc - 12[3]";
// the part after the file appears only for frames with a source line.
std::vector<std::string> CallStackLines() {
    TFaultraStackList list;
    try {
        WalkCurrentThread(list, 0, true, WalkStartOfThisThread());
    } catch (...) {
        // Once more without resolving what could have faulted.
        list.clear();
        WalkCurrentThread(list, 0, false, WalkStartOfThisThread());
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < list.count(); ++i) {
        const TFaultraStackEntry& entry = list[i];
        std::string where;
        if (entry.SourceLine != 0) {
            char part[1024];
            std::snprintf(part, sizeof part, "- %s - %s - %s - %d[%d]", entry.UnitFile.str().c_str(),
                          entry.OwnerClass.str().c_str(), entry.Routine.str().c_str(), entry.SourceLine,
                          entry.LinesIntoRoutine);
            where = part;
        }
        char line[1536];
        // The frame index is printed as two hex digits, so the seventeenth frame shows as "10".
        std::snprintf(line, sizeof line, "%02X $%s - [%s] %s %s", static_cast<unsigned>(i),
                      Hex8(entry.CodeAddress).c_str(), Hex8(ModuleInstance(entry)).c_str(), ModuleFile(entry).c_str(),
                      where.c_str());
        lines.push_back(line);
    }
    return lines;
}

// The program's path with its extension replaced by ".log": "C:\p\app.exe" gives "C:\p\app.log",
// while a dot before the last backslash, as in "C:\v1.2\app", belongs to a folder and is kept.
// Empty when CheckPathWithFallback rejects the path, which ends the report before any question.
std::string LogPath() {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path = program;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > path.find_last_of('\\')) path.erase(dot);
    path += ".log";
    return CheckPathWithFallback(path, false, false) ? path : std::string();
}

// Replaces any existing file and opens it without sharing; true only when every byte was written,
// and the handle is closed on both outcomes.
bool WriteWholeFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

std::string (*HandledExceptionClass)() = NoHandledException;
bool (*SendFileByMailClient)(const std::string& address, const std::string& subject, const std::string& body,
                             const std::string& filePath) = nullptr;

// Null or fewer than 32 readable bytes give an empty text; otherwise each byte becomes "$XX " with
// a trailing blank, 160 characters in all.
std::string DumpText(const void* address) {
    if (!address || !base::IsReadable(address, 32)) return {};
    const auto* bytes = static_cast<const uint8_t*>(address);
    std::string text;
    for (int i = 0; i < 32; ++i) {
        char part[5];
        std::snprintf(part, sizeof part, "$%02X ", bytes[i]);
        text += part;
    }
    return text;
}

// Without a source line the line number and its bracket stay empty, so the text ends in " - []".
std::string AddressLine(const void* address) {
    const auto entry = ResolveAddress(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)), 0, false, true);
    const bool located = entry->SourceLine != 0;
    char line[1536];
    std::snprintf(line, sizeof line, "$%s - [%s] %s - %s - %s - %s - %s[%s]",
                  Hex8(reinterpret_cast<uintptr_t>(address)).c_str(), Hex8(ModuleInstance(*entry)).c_str(),
                  ModuleFile(*entry).c_str(), entry->UnitFile.str().c_str(), entry->OwnerClass.str().c_str(),
                  entry->Routine.str().c_str(), located ? std::to_string(entry->SourceLine).c_str() : "",
                  located ? std::to_string(entry->LinesIntoRoutine).c_str() : "");
    return line;
}

// Stack lines after the first are indented by 12 blanks, the width of "Call Stack: ", so they line
// up under the first; every stack line ends with CRLF, and an empty stack leaves "Call Stack: "
// bare.
std::string InternalErrorText(const InternalErrorFacts& facts) {
    std::string stack;
    for (size_t i = 0; i < facts.callStack.size(); ++i) {
        if (i > 0) stack += std::string(12, ' ');
        stack += facts.callStack[i] + "\r\n";
    }
    return "Version   : 6.0.20\r\nDate      : " + facts.date + "\r\nOS        : " + facts.operatingSystem +
           "\r\nRAD       : Delphi 7.0\r\nDump      : " + facts.dump + "\r\nSection   : " + facts.section +
           "\r\nLastExcept: " + facts.lastException + "\r\nAddress   : " + facts.addressLine +
           "\r\nException : " + facts.exceptionClass + "\r\nMessage   : " + facts.message + "\r\nCall Stack: " + stack;
}

void ReportInternalError(const std::string& sectionText) {
    const CurrentException current = InspectCurrentException();
    if (current.silent) return;
    if (!InsideDevelopmentEnvironment() && !IsDebuggerPresent()) return;
    InProgress guard;

    auto address = reinterpret_cast<uintptr_t>(CurrentExceptionAddress());
    // For exceptions not inheriting EExternal, a non-zero address is moved back 5 bytes before it
    // is printed, dumped and resolved; a zero address stays zero and gives an empty dump.
    if (address && !current.external) address -= 5;
    char line[1024];
    std::snprintf(line, sizeof line, "[ERROR] - Section: %s - Address: %s - Message: \"%s\"", sectionText.c_str(),
                  Hex8(address).c_str(), current.message.c_str());
    // Sent before the facts are gathered and the log written, so this line exists even when no log
    // can be written.
    OutputDebugStringA(line);

    InternalErrorFacts facts;
    facts.date = ReportDateNow();
    facts.operatingSystem = OperatingSystemName(RunningOsVersion());
    facts.dump = DumpText(reinterpret_cast<const void*>(address));
    facts.section = sectionText;
    facts.lastException = HandledExceptionClass();
    facts.addressLine = AddressLine(reinterpret_cast<const void*>(address));
    facts.exceptionClass = current.className;
    facts.message = current.message;
    facts.callStack = CallStackLines();

    const std::string path = LogPath();
    // No question is asked unless the whole log was written.
    if (path.empty() || !WriteWholeFile(path, InternalErrorText(facts))) return;

    const std::string question = "Error: '" + current.message +
                                 "'\r\n\r\nThis is an internal FaultraLog bug.\r\nDo you want to send the bug "
                                 "information to FaultraLog author?";
    if (MessageBoxA(nullptr, question.c_str(), "Probably internal bug", 0x242014) != IDYES) return;
    const char* const subject = "FaultraLog 6.0.20 critical bug.";
    // A successful hand-off to the mail hook ends here; without the hook, or when it fails, the
    // user is told where to send the file manually.
    if (SendFileByMailClient && SendFileByMailClient(kSupportAddress, subject, subject, path)) return;
    const std::string manual = "Cannot connect with your email client.\r\nSend manually the \"" + path +
                               "\" file to the " + kSupportAddress +
                               " email address, after click on OK button to close this box.";
    MessageBoxA(nullptr, manual.c_str(), "Information", 0x242030);
}

}  // namespace faultra
