#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/crashlab/LabKindCases.h"
#include "tests/support/CapturedRun.h"

// The real crash lab, run from outside: every kind ends as the runtime's
// rules say, reported once or never, in every kind of thread.
namespace {

std::string Lab(const std::string& arguments) { return std::string("\"") + FAULTRA_LAB + "\" " + arguments; }

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        if (line.rfind(start, 0) == 0) lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

// An options text in the test's folder, for --options.
std::string OptionsFile(const std::string& name, const std::string& text) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    const std::string path = std::string(folder) + "\\" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Unhandled: the main thread ends the program with status 1; a thread ends
// and the lab goes on (a plain thread with code 1, a thread object keeping
// the exception).
TEST(CrashLab, UnhandledKindsAreReportedOnceInEveryThread) {
    const struct {
        const char* option;
        DWORD exitCode;
        const char* ending;
    } threads[] = {
        {"", 1, "the exception ended the lab"},
        {"--thread rtl", 0, "the thread object ended with code 0, keeping the exception"},
        {"--thread plain", 0, "the thread ended with code 1"},
    };
    for (const crashlab::KindCase& c : crashlab::kKinds) {
        for (const auto& thread : threads) {
            SCOPED_TRACE(std::string(c.kind) + " " + thread.option);
            const testsupport::CapturedRun run =
                testsupport::RunCaptured(Lab(std::string(c.kind) + " " + thread.option));
            ASSERT_TRUE(run.finished) << run.output;
            EXPECT_EQ(run.exitCode, thread.exitCode) << run.output << run.error;
            EXPECT_EQ(Count(run.output, "report: "), c.reportedClass ? 1 : 0) << run.output;
            if (c.reportedClass) {
                EXPECT_EQ(Count(run.output, std::string("report: ") + c.reportedClass + ":"), 1);
            }
            EXPECT_EQ(Count(run.output, thread.ending), 1) << run.output;
        }
    }
}

// Caught by the program itself: once through the application object for a
// window's message handler, at the raise for a safe-call method, never for
// the lab's own catch.
TEST(CrashLab, CaughtKindsAreReportedWhereTheRulesSay) {
    const struct {
        const char* arguments;
        int reports;
        const char* also;
    } cases[] = {
        {"window-handler", 1, "the lab ends"},
        {"window-handler --thread rtl", 1, "the thread object ended with code 0\r\n"},
        {"window-handler --thread plain", 1, "the thread ended with code 0"},
        {"safecall", 1, "the safe-call method answered 8000FFFF"},
        {"convert-error --handled", 0, "the lab caught: '12a' is not a valid integer value"},
        {"read-av --handled --thread plain", 0, "the thread ended with code 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testsupport::CapturedRun run = testsupport::RunCaptured(Lab(c.arguments));
        EXPECT_EQ(run.exitCode, 0u) << run.output << run.error;
        EXPECT_EQ(Count(run.output, "report: "), c.reports) << run.output;
        EXPECT_EQ(Count(run.output, c.also), 1) << run.output;
    }
}

// Bit 8 of BehaviourFlags reports an exception the program caught, once,
// when its catch ends; an exception already reported is not reported again
// at the end of the catch that took it.
TEST(CrashLab, HandledExceptionsAreReportedOnlyWhenAsked) {
    const std::string options =
        OptionsFile("handled.options", "BehaviourFlags = MainModuleRule ReportHandledExceptions\n");
    const struct {
        const char* arguments;
        const char* line;
    } cases[] = {
        {"convert-error --handled", "handled report: EConvertError: "},
        {"read-av --handled --thread rtl", "handled report: EAccessViolation: "},
        {"window-handler", "report: EConvertError: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testsupport::CapturedRun run =
            testsupport::RunCaptured(Lab(std::string(c.arguments) + " --options \"" + options + "\""));
        EXPECT_EQ(run.exitCode, 0u) << run.output << run.error;
        EXPECT_EQ(Count(run.output, "report: "), 1) << run.output;
        EXPECT_EQ(LinesStartingWith(run.output, c.line).size(), 1u) << run.output;
    }
}

TEST(CrashLab, FilterThatTerminatesEndsTheProgramWithCodeOne) {
    const std::string options = OptionsFile("terminate.options", "Filter = EConvertError | | 0 | 0 | 2 | 1\n");
    const testsupport::CapturedRun run = testsupport::RunCaptured(Lab("window-handler --options \"" + options + "\""));
    EXPECT_EQ(run.exitCode, 1u) << run.output << run.error;
    EXPECT_EQ(Count(run.output, "report: EConvertError"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "the lab ends"), 0) << run.output;
}

// A restart starts the program again with the same command line in the
// same folder; when the restarted program fails again at once, it ends
// instead of restarting once more, and says why.
TEST(CrashLab, RestartRunsTheSameCommandAndDoesNotLoop) {
    const std::string options = OptionsFile("restart.options", "Filter = EConvertError | | 0 | 0 | 2 | 2\n");
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    const testsupport::CapturedRun run =
        testsupport::RunCaptured(Lab("window-handler --options \"" + options + "\""), folder);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u) << run.output << run.error;
    const std::vector<std::string> starts = LinesStartingWith(run.output, "started: ");
    ASSERT_EQ(starts.size(), 2u) << run.output;
    EXPECT_EQ(starts[0], starts[1]) << "same command line, same folder";
    EXPECT_NE(starts[0].find(std::string(" in ") + std::string(folder, strlen(folder) - 1)), std::string::npos)
        << starts[0];
    EXPECT_EQ(Count(run.output, "restarted by the crash runtime"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "report: EConvertError"), 2) << run.output;
    EXPECT_EQ(Count(run.error, "ends instead of restarting again"), 1) << run.error;
}

TEST(CrashLab, HelpListsTheKindsAndUnknownArgumentsAreRefused) {
    const testsupport::CapturedRun help = testsupport::RunCaptured(Lab("--help"));
    EXPECT_EQ(help.exitCode, 0u);
    for (const char* kind : {"read-av", "write-av", "divide-by-zero", "stack-overflow", "convert-error", "lab-error",
                             "runtime-error", "throw-int", "abort", "window-handler", "rethrow", "safecall"})
        EXPECT_EQ(LinesStartingWith(help.output, std::string("  ") + kind + " ").size(), 1u) << kind;
    for (const char* wrong : {"no-such-kind", "read-av --thread fibre", "--handled"}) {
        const testsupport::CapturedRun run = testsupport::RunCaptured(Lab(wrong));
        EXPECT_EQ(run.exitCode, 2u) << wrong;
        EXPECT_NE(run.error.find("FaultraLab: "), std::string::npos) << wrong;
    }
    const std::string broken = OptionsFile("broken.options", "DialogKnd = 1\n");
    const testsupport::CapturedRun run = testsupport::RunCaptured(Lab("convert-error --options \"" + broken + "\""));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_NE(run.error.find("line 1: unknown option 'DialogKnd'"), std::string::npos) << run.error;
}

}  // namespace
