/*
 * Tests small runtime helpers one at a time: copying text to the clipboard and reading it back
 * through the Win32 clipboard calls, taking and releasing the memory reserve, recording a warning
 * from the exception in flight, and recognising debugger front-end programs by their path. Each
 * test stands alone and needs no order. The reserve test and the warning test return their shared
 * state to released and cleared before they end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

#include "crash/capture/Clipboard.h"
#include "crash/capture/MemoryReserve.h"
#include "crash/capture/Warnings.h"
#include "crash/config/DevelopmentEnvironment.h"

namespace {

TEST(RuntimeHelpers, ClipboardHoldsTheCopiedText) {
    // The text has a non-ASCII letter and a CR LF pair. When it is read back as CF_TEXT, it must
    // equal the same literal byte for byte.
    ASSERT_TRUE(faultra::CopyTextToClipboard("Relatório\r\nsegunda linha"));
    // The clipboard must be open before GetClipboardData. CloseClipboard at the end lets other
    // programs open it again.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // GlobalLock gives a pointer into memory the clipboard owns, so the test only unlocks the
    // handle and never frees it.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "Relatório\r\nsegunda linha");
    GlobalUnlock(data);
    CloseClipboard();
}

TEST(RuntimeHelpers, MemoryReserveHoldsFiveMegabytesOfAddressSpace) {
    faultra::MemoryReserve::Take();
    EXPECT_TRUE(faultra::MemoryReserve::Held());
    faultra::MemoryReserve::Release();
    EXPECT_FALSE(faultra::MemoryReserve::Held());
    faultra::MemoryReserve::Release();  // twice is harmless
    // 0x500000 is 5 × 1,048,576 = 5,242,880 bytes, the five megabytes named by the test.
    EXPECT_EQ(faultra::MemoryReserve::kSize, 0x500000u);
}

TEST(RuntimeHelpers, WarningsRecordCodeAndText) {
    EXPECT_STREQ(faultra::ErrorCodeName(faultra::TFaultraLogErrorCode::WebTrakerError), "WebTrakerError");
    EXPECT_STREQ(faultra::ErrorCodeName(faultra::TFaultraLogErrorCode::EmailSMTPError), "EmailSMTPError");
    // Warning is called inside the handler so it can read the exception in flight. For a standard
    // exception the text becomes "[tag] " followed by what(), as checked below.
    try {
        throw std::runtime_error("connection refused");
    } catch (...) {
        faultra::Warning(faultra::TFaultraLogErrorCode::EmailSMTPError, "SMTP");
    }
    EXPECT_EQ(faultra::CurrentWarning().code, faultra::TFaultraLogErrorCode::EmailSMTPError);
    EXPECT_EQ(faultra::CurrentWarning().text, "[SMTP] connection refused");
    // A thrown int carries no message, so the text falls back to "General 'tag' error." while the
    // code is still recorded.
    try {
        throw 3;
    } catch (...) {
        faultra::Warning(faultra::TFaultraLogErrorCode::LogError, "Log");
    }
    EXPECT_EQ(faultra::CurrentWarning().text, "General 'Log' error.");
    faultra::Warning(faultra::TFaultraLogErrorCode::ShowError, "Show");  // nothing in flight
    EXPECT_EQ(faultra::CurrentWarning().text, "General 'Show' error.");
    // After ClearWarning the code is None and the text is empty. This leaves no warning for later
    // tests.
    faultra::ClearWarning();
    EXPECT_EQ(faultra::CurrentWarning().code, faultra::TFaultraLogErrorCode::None);
    EXPECT_EQ(faultra::CurrentWarning().text, "");
}

TEST(RuntimeHelpers, DevelopmentEnvironmentIsADebuggerFrontEnd) {
    // Matching goes by the file name only. Letter case and the kind of path separator do not
    // matter, but a name with a further suffix such as ".bak" does not match.
    EXPECT_TRUE(faultra::IsDevelopmentEnvironmentProgram("C:\\tools\\gdb.exe"));
    EXPECT_TRUE(faultra::IsDevelopmentEnvironmentProgram("c:/windows/system32/WineDbg.EXE"));
    EXPECT_FALSE(faultra::IsDevelopmentEnvironmentProgram("C:\\orventa\\Mendora.exe"));
    EXPECT_FALSE(faultra::IsDevelopmentEnvironmentProgram("gdb.exe.bak"));
    // These expect that the test run is not started from such a program and has no such window.
    EXPECT_FALSE(faultra::InsideDevelopmentEnvironment());
    EXPECT_FALSE(faultra::HasDevelopmentEnvironmentWindow(GetCurrentProcessId()));
}

}  // namespace
