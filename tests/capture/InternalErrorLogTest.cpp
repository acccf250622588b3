/*
 * These tests check the internal-error log. They cover the text built from InternalErrorFacts, the
 * dump and address line of a code address, and how ReportInternalError behaves with the process's
 * debugged flag cleared or set. Several tests share two things: the log file beside the executable
 * and the debugged flag itself. Each test deletes the file first and leaves the flag cleared
 * again.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "crash/capture/handling/InternalErrorLog.h"
#include "crash/config/ProtectedSection.h"
#include "rtl/Exceptions.h"
#include "tests/support/GuiDriver.h"

namespace {

// Replaces the executable's last extension with .log, so C:\t\x.exe gives C:\t\x.log.
std::string ProgramLogPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string log = path;
    return log.substr(0, log.find_last_of('.')) + ".log";
}

// What IsDebuggerPresent reads: the process block's "being debugged" byte.
void SetBeingDebugged(bool debugged) {
    uint8_t* peb;
    // Reads fs:[0x30], the process block's address on 32-bit Windows, so this only works in a
    // 32-bit build.
    __asm__("movl %%fs:0x30, %0" : "=r"(peb));
    peb[2] = debugged ? 1 : 0;
}

// This is the line of ReportFailure's definition, which its address line must name. Any line put
// between the two breaks the expected text in DumpAndAddressLineOfCode.
constexpr int kReportFailureLine = __LINE__ + 1;
// It is noinline so that it has its own address, and a frame of its own in the logged stack.
__attribute__((noinline)) void ReportFailure(const char* section) {
    try {
        throw rtl::EConvertError("boom");
    } catch (...) {
        faultra::ReportInternalError(section);
    }
}

TEST(InternalErrorLog, TextLaysOutEveryPartAndIndentsTheStack) {
    faultra::InternalErrorFacts facts;
    facts.date = "Sat, 5 Dec 2026 09:04:07 +0000";
    facts.operatingSystem = "Microsoft Windows 7";
    facts.dump = "$55 $8B ";
    facts.section = "QHook.Init (Address: 00401000)";
    facts.lastException = "EAccessViolation";
    facts.addressLine = "$00401000 - [00400000] C:\\p.exe - U - C - P - 12[3]";
    facts.exceptionClass = "EConvertError";
    facts.message = "boom";
    facts.callStack = {"00 $00401000 - [00400000] C:\\p.exe ", "01 $00402000 - [00400000] C:\\p.exe "};
    // Each label is padded to ten characters before ": ". Later stack entries are indented twelve
    // spaces to line up under the first. The Version and RAD lines come from the function, not
    // from the facts.
    EXPECT_EQ(faultra::InternalErrorText(facts),
              "Version   : 6.0.20\r\nDate      : Sat, 5 Dec 2026 09:04:07 +0000\r\nOS        : Microsoft Windows 7\r\n"
              "RAD       : Delphi 7.0\r\nDump      : $55 $8B \r\nSection   : QHook.Init (Address: 00401000)\r\n"
              "LastExcept: EAccessViolation\r\nAddress   : $00401000 - [00400000] C:\\p.exe - U - C - P - 12[3]\r\n"
              "Exception : EConvertError\r\nMessage   : boom\r\nCall Stack: 00 $00401000 - [00400000] C:\\p.exe \r\n"
              "            01 $00402000 - [00400000] C:\\p.exe \r\n");
}

TEST(InternalErrorLog, DumpAndAddressLineOfCode) {
    const auto* code = reinterpret_cast<const void*>(&faultra::InternalErrorText);
    const std::string dump = faultra::DumpText(code);
    // The dump shows 32 bytes in the "$55 " form of four characters each, 128 characters in all.
    EXPECT_EQ(dump.size(), 32u * 4);
    EXPECT_EQ(dump.rfind("$", 0), 0u);
    EXPECT_EQ(faultra::DumpText(nullptr), "");
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    const std::string line = faultra::AddressLine(code);
    EXPECT_NE(line.find(program), std::string::npos) << line;
    EXPECT_EQ(line.find("$"), 0u);
    // The runtime's own code shows as its module only; the program's names
    // its unit, routine and line.
    EXPECT_NE(line.find(" -  -  -  - ["), std::string::npos) << line;
    // ReportFailure is in this test unit, so its line names the unit, the routine and the line
    // taken from kReportFailureLine.
    const std::string test = faultra::AddressLine(reinterpret_cast<const void*>(&ReportFailure));
    const std::string where =
        " - InternalErrorLogTest.cpp -  - ReportFailure - " + std::to_string(kReportFailureLine) + "[0]";
    EXPECT_NE(test.find(where), std::string::npos) << test;
}

TEST(InternalErrorLog, EndUsersGetNoFileAndNoMessage) {
    DeleteFileA(ProgramLogPath().c_str());
    // With the flag cleared, no file appears and no message box is shown; otherwise the call would
    // block this test.
    SetBeingDebugged(false);
    ReportFailure("Handler 12");
    EXPECT_EQ(GetFileAttributesA(ProgramLogPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(faultra::InternalErrorInProgress());
}

TEST(InternalErrorLog, UnderADebuggerTheLogIsWrittenAndSendingIsOffered) {
    DeleteFileA(ProgramLogPath().c_str());
    SetBeingDebugged(true);
    // The report runs on its own thread because its message box blocks until answered, while this
    // thread waits up to 10000 ms for the dialog.
    std::thread reporter([] { ReportFailure("Handler 12"); });
    HWND box = nullptr;
    testsupport::WaitUntil([&] { return (box = FindWindowA("#32770", "Probably internal bug")) != nullptr; }, 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::FindByText(box,
                                  "Error: 'boom'\r\n\r\nThis is an internal FaultraLog bug.\r\nDo you want to send "
                                  "the bug information to FaultraLog author?"),
              nullptr);
    // Answers No to the offer to send, so the reporting thread can return before the join.
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    reporter.join();
    // The flag is cleared before any check can fail, so later tests start without it.
    SetBeingDebugged(false);

    const std::string log = testsupport::ReadText(ProgramLogPath());
    EXPECT_EQ(log.rfind("Version   : 6.0.20\r\nDate      : ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\nRAD       : Delphi 7.0\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\nSection   : Handler 12\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\nException : EConvertError\r\nMessage   : boom\r\nCall Stack: 00 $"), std::string::npos);
    // The stack of the failing thread, from the log's own routine on; the
    // runtime's units are named too in this log.
    EXPECT_NE(log.find(" - InternalErrorLogTest.cpp -  - ReportFailure - "), std::string::npos) << log;
    EXPECT_NE(log.find(" - InternalErrorLog.cpp -  - ReportInternalError - "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nOS        : Microsoft Windows "), std::string::npos);
    DeleteFileA(ProgramLogPath().c_str());
}

TEST(InternalErrorLog, SilentExceptionsAreNeverLogged) {
    DeleteFileA(ProgramLogPath().c_str());
    SetBeingDebugged(true);
    // EAbort is raised while the debugged flag is set, yet no log file may appear.
    try {
        throw rtl::EAbort("");
    } catch (...) {
        faultra::ReportInternalError("Handler 3");
    }
    SetBeingDebugged(false);
    EXPECT_EQ(GetFileAttributesA(ProgramLogPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
