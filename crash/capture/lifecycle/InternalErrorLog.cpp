/*
 * Records a failure of the crash handler itself, but only inside the development environment or
 * under a debugger. It inspects the exception in flight and writes a debug line. It then gathers
 * date, system, a memory dump, the address and the call stack into a log file named after the
 * executable, and asks whether to mail that file. Locating code and mailing go through replaceable
 * function pointers; by default they find nothing and the mail pointer is null. While a report
 * runs, a flag read by InternalErrorInProgress is set.
 */
#include "crash/capture/lifecycle/InternalErrorLog.h"

#include <windows.h>
#include <cxxabi.h>
#include <unwind.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "base/MemoryAccess.h"
#include "crash/capture/lifecycle/DevelopmentEnvironment.h"
#include "crash/capture/lifecycle/OperatingSystem.h"
#include "crash/capture/lifecycle/TimeTexts.h"
#include "crash/capture/lifecycle/Warnings.h"
#include "crash/config/LogFilePath.h"
#include "rtl/Exceptions.h"

namespace faultra {

const char* const kSupportAddress = "support@faultra.example";

namespace {

// Default for ResolveCodeLocation: no location, so address and stack lines carry empty unit, class
// and procedure fields.
bool NoLocation(const void*, CodeLocation&) { return false; }
std::string NoHandledException() { return {}; }

// Cleared by the guard's destructor on every exit from ReportInternalError, including one by
// exception.
bool inProgress = false;

struct InProgress {
    InProgress() { inProgress = true; }
    ~InProgress() { inProgress = false; }
};

std::string Hex8(uintptr_t value) {
    char text[9];
    // Prints only the low 32 bits as eight upper-case hex digits with leading zeros: 0x1A2B
    // becomes 00001A2B.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

HMODULE ModuleOf(const void* address, std::string& fileName) {
    MEMORY_BASIC_INFORMATION info{};
    HMODULE module = nullptr;
    // The allocation base of committed memory is taken as the module handle; for an address inside
    // a loaded image, that base is the image's.
    if (VirtualQuery(address, &info, sizeof info) && info.State == MEM_COMMIT)
        module = static_cast<HMODULE>(info.AllocationBase);
    char name[MAX_PATH] = {};
    // With no module, the file name stays empty.
    if (module) GetModuleFileNameA(module, name, sizeof name);
    fileName = name;
    return module;
}

// What is in flight: class name, message, and whether it is one the log
// must stay quiet about.
struct CurrentException {
    std::string className;
    // Kept when there is no current exception, or when it is neither of the kinds caught below.
    std::string message = "General internal error.";
    bool silent = false;
    bool external = false;
};

CurrentException InspectCurrentException() {
    CurrentException current;
    std::exception_ptr error = std::current_exception();
    // Outside a catch handler current_exception is null, and the defaults stand.
    if (!error) return current;
    try {
        std::rethrow_exception(error);
    } catch (const rtl::Exception& e) {
        current.className = e.className();
        current.message = e.message();
        // A silent class stops the report before anything is written or shown. An external class
        // keeps the fault address from being moved back.
        current.silent = e.inheritsFrom("EAbort") || e.inheritsFrom("EFaultraSocketError");
        current.external = e.inheritsFrom("EExternal");
    } catch (const std::exception& e) {
        int status = 0;
        // Demangles the dynamic type; if that fails the raw name is used, and free on a null
        // pointer does nothing.
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        current.className = name ? name : typeid(e).name();
        std::free(name);
        current.message = e.what();
    } catch (...) {
    }
    return current;
}

struct Frames {
    std::vector<uintptr_t> addresses;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data) {
    auto* frames = static_cast<Frames*>(data);
    // Stops after 1024 frames, so a corrupt or very deep stack cannot grow the list without bound.
    if (frames->addresses.size() >= 1024) return _URC_END_OF_STACK;
    frames->addresses.push_back(_Unwind_GetIP(context));
    return _URC_NO_REASON;
}

std::vector<std::string> CallStackLines() {
    Frames frames;
    _Unwind_Backtrace(CollectFrame, &frames);
    std::vector<std::string> lines;
    for (size_t i = 0; i < frames.addresses.size(); ++i) {
        const auto* address = reinterpret_cast<const void*>(frames.addresses[i]);
        std::string fileName;
        const HMODULE module = ModuleOf(address, fileName);
        CodeLocation location;
        std::string where;
        // The location part is added only when a line number above zero was found; otherwise the
        // line ends after the file name.
        if (ResolveCodeLocation(address, location) && location.line > 0) {
            char part[512];
            std::snprintf(part, sizeof part, "- %s - %s - %s - %d[%d]", location.unit.c_str(),
                          location.className.c_str(), location.procedure.c_str(), location.line, location.lineOffset);
            where = part;
        }
        char line[1024];
        // Each line holds the frame index as two hex digits, the address, the module base in
        // brackets, the file, then the location part.
        std::snprintf(line, sizeof line, "%02X $%s - [%s] %s %s", static_cast<unsigned>(i),
                      Hex8(frames.addresses[i]).c_str(), Hex8(reinterpret_cast<uintptr_t>(module)).c_str(),
                      fileName.c_str(), where.c_str());
        lines.push_back(line);
    }
    return lines;
}

std::string LogPath() {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path = program;
    const size_t dot = path.find_last_of('.');
    // Strips the extension only when the last dot comes after the last backslash, so a folder like
    // a.b keeps its dot. With no backslash at all, npos exceeds any dot position and the extension
    // stays.
    if (dot != std::string::npos && dot > path.find_last_of('\\')) path.erase(dot);
    path += ".log";
    // Empty when CheckPathWithFallback rejects the path, which skips both the write and the
    // prompt.
    return CheckPathWithFallback(path, false, false) ? path : std::string();
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    // CREATE_ALWAYS replaces any earlier file, so it holds only the latest internal error; no
    // sharing is allowed while it is open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure too.
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

// Replaceable from outside; the defaults let the report run without debug information or a mail
// client.
bool (*ResolveCodeLocation)(const void* address, CodeLocation& location) = NoLocation;
std::string (*HandledExceptionClass)() = NoHandledException;
bool (*SendFileByMailClient)(const std::string& address, const std::string& subject, const std::string& body,
                             const std::string& filePath) = nullptr;

bool InternalErrorInProgress() { return inProgress; }

std::string DumpText(const void* address) {
    // Reads the 32 bytes only after checking they are readable; a null or unreadable address gives
    // an empty dump.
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

std::string AddressLine(const void* address) {
    std::string fileName;
    const HMODULE module = ModuleOf(address, fileName);
    CodeLocation location;
    const bool located = ResolveCodeLocation(address, location);
    char line[1024];
    std::snprintf(line, sizeof line, "$%s - [%s] %s - %s - %s - %s - %s[%s]",
                  Hex8(reinterpret_cast<uintptr_t>(address)).c_str(), Hex8(reinterpret_cast<uintptr_t>(module)).c_str(),
                  fileName.c_str(), location.unit.c_str(), location.className.c_str(), location.procedure.c_str(),
                  located ? std::to_string(location.line).c_str() : "",
                  located ? std::to_string(location.lineOffset).c_str() : "");
    return line;
}

std::string InternalErrorText(const InternalErrorFacts& facts) {
    std::string stack;
    for (size_t i = 0; i < facts.callStack.size(); ++i) {
        // Lines after the first are indented by 12 spaces, the width of the "Call Stack: " label,
        // so they line up under the first.
        if (i > 0) stack += std::string(12, ' ');
        stack += facts.callStack[i] + "\r\n";
    }
    return "Version   : 6.0.20\r\nDate      : " + facts.date + "\r\nOS        : " + facts.operatingSystem +
           "\r\nRAD       : Delphi 7.0\r\nDump      : " + facts.dump + "\r\nSection   : " + facts.section +
           "\r\nLastExcept: " + facts.lastException + "\r\nAddress   : " + facts.addressLine +
           "\r\nException : " + facts.exceptionClass + "\r\nMessage   : " + facts.message +
           "\r\nCall Stack: " + stack;
}

void ReportInternalError(const std::string& sectionText) {
    const CurrentException current = InspectCurrentException();
    if (current.silent) return;
    // Outside the development environment and without a debugger, the error is dropped with no
    // output at all.
    if (!InsideDevelopmentEnvironment() && !IsDebuggerPresent()) return;
    // Set only after the early returns, so InternalErrorInProgress stays false for a report that
    // was skipped.
    InProgress guard;

    auto address = reinterpret_cast<uintptr_t>(CurrentExceptionAddress());
    // For classes that are not external, a non-zero address is moved back 5 bytes before it is
    // printed, dumped and located; zero stays zero.
    if (address && !current.external) address -= 5;
    char line[1024];
    std::snprintf(line, sizeof line, "[ERROR] - Section: %s - Address: %s - Message: \"%s\"", sectionText.c_str(),
                  Hex8(address).c_str(), current.message.c_str());
    OutputDebugStringA(line);

    InternalErrorFacts facts;
    facts.date = DateTextNow();
    facts.operatingSystem = OperatingSystemName(RunningOsVersion());
    facts.dump = DumpText(reinterpret_cast<const void*>(address));
    facts.section = sectionText;
    facts.lastException = HandledExceptionClass();
    facts.addressLine = AddressLine(reinterpret_cast<const void*>(address));
    facts.exceptionClass = current.className;
    facts.message = current.message;
    facts.callStack = CallStackLines();

    const std::string path = LogPath();
    // Without a written file there is nothing to offer for sending, so the prompt is skipped.
    if (path.empty() || !WriteWholeFile(path, InternalErrorText(facts))) return;

    const std::string question = "Error: '" + current.message +
                                 "'\r\n\r\nThis is an internal FaultraLog bug.\r\nDo you want to send the bug "
                                 "information to FaultraLog author?";
    // Any answer other than yes ends the report here.
    if (MessageBoxA(nullptr, question.c_str(), "Probably internal bug", 0x242014) != IDYES) return;
    const char* const subject = "FaultraLog 6.0.20 critical bug.";
    // The mail hook is optional; when it is absent or fails, the user is told to send the file by
    // hand.
    if (SendFileByMailClient && SendFileByMailClient(kSupportAddress, subject, subject, path)) return;
    const std::string manual = "Cannot connect with your email client.\r\nSend manually the \"" + path +
                               "\" file to the " + kSupportAddress +
                               " email address, after click on OK button to close this box.";
    MessageBoxA(nullptr, manual.c_str(), "Information", 0x242030);
}

}  // namespace faultra
