/*
 * Exercises TLogFile and the free functions around it on a real log file in a temporary folder
 * private to the test process. The fixture gives each test a folder with no log in it and removes
 * both afterwards. Most tests write through one TLogFile inside a scope, then reopen the path with
 * a fresh TLogFile or read the raw bytes to see what reached the disk. The cases cover trimming to
 * a capacity, the fixed ending of every report, repair of foreign files, when the file is created,
 * the AppData fallback, report lookup, duplicate counting and reports left in ".pending" files
 * while another holder keeps the log lock.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <string>
#include <thread>

#include "SampleReport.h"
#include "crash/config/DuplicateErrors.h"
#include "crash/config/FileAccess.h"
#include "crash/config/LogFile.h"
#include "crash/config/LogLock.h"
#include "crash/config/LogUpdate.h"
#include "crash/config/ModuleOptions.h"

using faultra::TLogFile;

namespace {

class LogFileTest : public testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        // The process id in the folder name keeps test processes running side by side from sharing
        // one log.
        folder_ = std::string(temp) + "faultra-log-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), nullptr);
        path_ = folder_ + "\\Caixa.qxf";
        // A log left by an earlier run is removed, so every test starts from a missing file;
        // MissingFileIsCreatedByFlushOnly depends on this.
        DeleteFileA(path_.c_str());
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        // RemoveDirectoryA succeeds only on an empty folder, so anything else a test leaves in it
        // keeps the folder.
        RemoveDirectoryA(folder_.c_str());
    }
    // Read while a log may hold the file open, as the dialogs read it.
    std::string fileText() const {
        // Sharing both read and write lets this open succeed while a TLogFile still holds the file
        // for writing.
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        // The buffer is sized from the file, so an empty log yields an empty string.
        std::string text(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr));
        CloseHandle(file);
        return text;
    }

    std::string folder_;
    std::string path_;
};

// Four upper-case hex digits, zero-padded: 31 gives "001F" and 32 gives "0020"; the 8-byte buffer
// leaves room for the terminator.
std::string Id(int number) {
    char id[8];
    std::snprintf(id, sizeof id, "%04X", number);
    return id;
}

// Adding to a full log drops the oldest reports. After the reload the log holds Id(0)..Id(31);
// adding Id(32) at capacity 32 leaves Id(1)..Id(32). Adding Id(33) at capacity 3 keeps only
// Id(31), Id(32) and Id(33). A capacity of -1 sets no limit, so the count grows to 4.
TEST_F(LogFileTest, CapacityKeepsTheNewestReports) {
    {
        TLogFile log(path_, false);
        EXPECT_EQ(log.path(), path_);
        for (int i = 0; i < 32; ++i) log.AddReport(configtest::SampleReport(Id(i)), 32);
        EXPECT_EQ(log.ReportCount(), 32);
        log.Flush();
    }
    TLogFile log(path_, false);
    ASSERT_EQ(log.ReportCount(), 32);
    log.AddReport(configtest::SampleReport(Id(32)), 32);
    ASSERT_EQ(log.ReportCount(), 32);
    EXPECT_EQ(log.GetValue("2.7", 0), Id(1));
    EXPECT_EQ(log.GetValue("2.7", 31), Id(32));
    log.AddReport(configtest::SampleReport(Id(33)), 3);
    EXPECT_EQ(log.ReportCount(), 3);
    EXPECT_EQ(log.GetValue("2.7", 0), Id(31));
    log.AddReport(configtest::SampleReport(Id(34)), -1);
    EXPECT_EQ(log.ReportCount(), 4);
}

TEST_F(LogFileTest, EveryReportEndsInThreeLineBreaksAndLoadsBackTheSame) {
    const std::string first = configtest::SampleReport("0001");
    const std::string second = configtest::SampleReport("0002");
    {
        TLogFile log(path_, false);
        // Cutting four characters removes two of the sample's CRLFs, so the sample itself ends in
        // three line breaks, which is the form the file must hold.
        log.AddReport(first.substr(0, first.size() - 4), -1);  // ends in one line break
        log.AddReport(second + "\r\n\r\n", -1);                // ends in five
        log.Flush();
    }
    // Both reports come back in their three-break form and sit back to back with nothing between
    // them.
    EXPECT_EQ(fileText(), first + second);
    TLogFile log(path_, true);
    ASSERT_EQ(log.ReportCount(), 2);
    EXPECT_EQ(log.report(0), first);
    EXPECT_EQ(log.report(1), second);
    // WholeText adds one more CRLF after each report, beyond what the file holds.
    EXPECT_EQ(log.WholeText(), first + "\r\n" + second + "\r\n");
}

TEST_F(LogFileTest, LoadingRepairsWhatOtherProgramsWrote) {
    const std::string report = configtest::SampleReport("0001");
    std::string lone = report;
    // Every CR is erased; after an erase, "at" points at the LF, so the next search starts just
    // past it.
    for (size_t at = lone.find("\r\n"); at != std::string::npos; at = lone.find("\r\n", at + 1)) lone.erase(at, 1);
    // Dropping the last two characters leaves the text ending in a single LF.
    faultra::WriteWholeFile(path_, lone.substr(0, lone.size() - 2));  // lone line feeds, one at the end
    TLogFile log(path_, false);
    ASSERT_EQ(log.ReportCount(), 1);
    EXPECT_EQ(log.report(0), report);
    log.Flush();
    // Flush writes the repaired text back with CRLFs and the three-break ending restored.
    EXPECT_EQ(fileText(), report);
}

// The line "1.1 A : b" under a heading is not read as a report, so the log loads empty and the
// first Flush replaces the old text entirely.
TEST_F(LogFileTest, AFileWithoutTablesIsReadAsEmptyAndReplaced) {
    faultra::WriteWholeFile(path_, "Notes:\r\n------\r\n  1.1 A : b\r\n\r\n\r\nmore\r\n");
    TLogFile log(path_, false);
    EXPECT_EQ(log.ReportCount(), 0);
    log.AddReport(configtest::SampleReport("0001"), 32);
    log.Flush();
    EXPECT_EQ(fileText(), configtest::SampleReport("0001"));
}

TEST_F(LogFileTest, MissingFileIsCreatedByFlushOnly) {
    {
        TLogFile log(path_, false);
        EXPECT_EQ(log.ReportCount(), 0);
    }
    // Constructing and destroying a log without Flush must not create the file.
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    TLogFile log(path_, false);
    log.Flush();
    EXPECT_EQ(fileText(), "");
}

TEST_F(LogFileTest, AFileOthersHoldMovesTheLogToTheDataFolder) {
    faultra::WriteWholeFile(path_, configtest::SampleReport("0001"));
    // Share mode 0 denies every other open of the file, so the log cannot use this path.
    HANDLE locked = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    std::string fallback;
    {
        TLogFile log(path_, false);
        fallback = log.path();
        char appData[MAX_PATH] = "";
        ASSERT_GT(GetEnvironmentVariableA("AppData", appData, sizeof appData), 0u);
        // The fallback is AppData\FaultraLog, then a folder named after the test program, then the
        // log's own file name.
        EXPECT_EQ(log.path(), std::string(appData) + "\\FaultraLog\\config_tests\\Caixa.qxf");
        log.AddReport(configtest::SampleReport("0002"), 32);
        log.Flush();
    }
    // Deleting the fallback both checks that Flush created it and cleans it up.
    EXPECT_TRUE(DeleteFileA(fallback.c_str()));
    // The handle is closed first because fileText could not open a file held with share mode 0.
    CloseHandle(locked);
    // The held file still contains only the first report; 0002 went to the fallback.
    EXPECT_EQ(fileText(), configtest::SampleReport("0001"));
}

TEST_F(LogFileTest, FindReportTakesTheLastMatch) {
    TLogFile log(path_, false);
    log.AddReport(configtest::SampleReport("AAAA"), -1);
    log.AddReport(configtest::SampleReport("BBBB"), -1);
    log.AddReport(configtest::SampleReport("AAAA"), -1);
    // The last match wins: AAAA is at index 0 and 2, so 2 is returned.
    EXPECT_EQ(log.FindReport({{"2.7", "AAAA"}}), 2);
    EXPECT_EQ(log.FindReport({{"2.7", "BBBB"}}), 1);
    // A report matches when any one of the pairs matches: no report has id CCCC, yet the last one,
    // index 2, is found through "2.5".
    EXPECT_EQ(log.FindReport({{"2.7", "CCCC"}, {"2.5", "EAccessViolation"}}), 2);
    EXPECT_EQ(log.FindReport({{"2.7", "CCCC"}}), -1);
    // Index 3 is past the last report, and GetValue returns an empty string.
    EXPECT_EQ(log.GetValue("2.7", 3), "");
}

TEST_F(LogFileTest, ASecondReportOfTheSameErrorCountsInPlace) {
    faultra::TFaultraModuleOptions options("Caixa.exe");
    // SkipDuplicates is turned on; with it cleared, IsDuplicateError returns false, as the end of
    // this test shows.
    options.SetLogFlags(static_cast<uint8_t>(options.LogFlags() | (1 << faultra::SkipDuplicates)));
    {
        TLogFile log(path_, false);
        log.AddReport(configtest::SampleReport("4A1F"), 32);
        log.AddReport(configtest::SampleReport("0B0B"), 32);
        log.Flush();
    }
    const std::string before = fileText();
    {
        TLogFile log(path_, false);
        EXPECT_TRUE(faultra::IsDuplicateError(log, "4A1F", false, options));
        // An id the log does not hold is no duplicate, and the file stays untouched even with the
        // third argument true.
        EXPECT_FALSE(faultra::IsDuplicateError(log, "9999", true, options));
    }
    // Neither call above changed the file: with false the match is only reported, and 9999 had
    // nothing to count.
    EXPECT_EQ(fileText(), before);
    for (int time = 0; time < 2; ++time) {
        TLogFile log(path_, false);
        // Each call with true raises the count under "2.8" by one, so two rounds take 4A1F from 1
        // to 3 in place, and 0B0B is not moved.
        EXPECT_TRUE(faultra::IsDuplicateError(log, "4A1F", true, options));
    }
    TLogFile log(path_, false);
    ASSERT_EQ(log.ReportCount(), 2);
    EXPECT_EQ(log.report(0), configtest::SampleReport("4A1F", "3"));
    EXPECT_EQ(log.report(1), configtest::SampleReport("0B0B"));

    options.SetLogFlags(0);
    EXPECT_FALSE(faultra::IsDuplicateError(log, "4A1F", true, options));
    // The disabled check leaves the stored count at 3.
    EXPECT_EQ(log.GetValue("2.8", 0), "3");
}

TEST_F(LogFileTest, ACountThatIsNoNumberRestartsAtTwo) {
    faultra::TFaultraModuleOptions options("Caixa.exe");
    options.SetLogFlags(static_cast<uint8_t>(options.LogFlags() | (1 << faultra::SkipDuplicates)));
    TLogFile log(path_, false);
    log.AddReport(configtest::SampleReport("4A1F", "muitos"), 32);
    EXPECT_TRUE(faultra::IsDuplicateError(log, "4A1F", true, options));
    // A count that is not a number counts as one earlier report, so the repeat stores 2.
    EXPECT_EQ(log.GetValue("2.8", 0), "2");
}

// A process that keeps the log longer than a writer waits: the writer
// leaves its report beside the log, and the next store takes it in, counted
// in its error's entry when the log holds that error.
TEST_F(LogFileTest, AWriterKeptOutLeavesItsReportForTheNextStore) {
    faultra::TFaultraModuleOptions options("Caixa.exe");
    options.SetLogFlags(static_cast<uint8_t>(options.LogFlags() | (1 << faultra::SkipDuplicates)));
    faultra::StoreReportInLog(path_, configtest::SampleReport("4A1F"), "4A1F", 32, options);
    // Counts files named like the log path plus ".<something>.pending"; FindFirstFileA returns
    // INVALID_HANDLE_VALUE when none exist, giving 0.
    const auto pendingFiles = [&] {
        int count = 0;
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((path_ + ".*.pending").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        do ++count;
        while (FindNextFileA(search, &found));
        FindClose(search);
        return count;
    };
    {
        // Another holder of the lock: a mutex owned by another thread keeps
        // this one out as another process would.
        std::promise<void> taken, done;
        std::thread holder([&] {
            const faultra::TLogLock lock(path_, 0);
            EXPECT_TRUE(lock.held());
            // The two promises order the threads: the main thread stores only after the lock is
            // held, and the holder keeps it until the main thread has checked.
            taken.set_value();
            done.get_future().wait();
        });
        taken.get_future().wait();
        faultra::StoreReportInLog(path_, configtest::SampleReport("0B0B"), "0B0B", 32, options);
        EXPECT_TRUE(faultra::CountRepeatInLog(path_, configtest::SampleReport("4A1F"), "4A1F", options));
        // Both the new report and the repeat of 4A1F were left in pending files instead of the
        // log.
        EXPECT_EQ(pendingFiles(), 2);
        TLogFile unchanged(path_, true);
        EXPECT_EQ(unchanged.ReportCount(), 1);
        // The log itself is unchanged: one report, its count still 1.
        EXPECT_EQ(unchanged.GetValue("2.8", 0), "1");
        done.set_value();
        holder.join();
    }
    // With the lock free, this store first takes in the pending files: 0B0B is appended, the
    // repeat raises 4A1F's count to 2, and C0DE follows.
    faultra::StoreReportInLog(path_, configtest::SampleReport("C0DE"), "C0DE", 32, options);
    // Every pending file is removed once taken in.
    EXPECT_EQ(pendingFiles(), 0);
    TLogFile log(path_, true);
    ASSERT_EQ(log.ReportCount(), 3);
    EXPECT_EQ(log.report(0), configtest::SampleReport("4A1F", "2"));
    EXPECT_EQ(log.report(1), configtest::SampleReport("0B0B"));
    EXPECT_EQ(log.report(2), configtest::SampleReport("C0DE"));
}

// What the user adds after a report was stored replaces that report, also
// when it was left beside the log; a report the log no longer holds stays
// out of it.
TEST_F(LogFileTest, AStoredReportIsReplacedWhereverItWaits) {
    faultra::TFaultraModuleOptions options("Caixa.exe");
    // SkipDuplicates is not set here, so each store adds a report.
    faultra::StoreReportInLog(path_, configtest::SampleReport("4A1F"), "4A1F", 32, options);
    {
        std::promise<void> taken, done;
        std::thread holder([&] {
            const faultra::TLogLock lock(path_, 0);
            taken.set_value();
            done.get_future().wait();
        });
        taken.get_future().wait();
        // The lock is held, so 0B0B waits in a pending file.
        faultra::StoreReportInLog(path_, configtest::SampleReport("0B0B"), "0B0B", 32, options);
        done.set_value();
        holder.join();
    }
    // The 0B0B report is found even though it waits beside the log rather than in it.
    EXPECT_TRUE(faultra::ReplaceReportInLog(path_, configtest::SampleReport("0B0B"),
                                            configtest::SampleReport("0B0B", "5"), options));
    // C0DE was never stored, so there is nothing to replace and nothing is added.
    EXPECT_FALSE(faultra::ReplaceReportInLog(path_, configtest::SampleReport("C0DE"),
                                             configtest::SampleReport("C0DE", "5"), options));
    TLogFile log(path_, true);
    ASSERT_EQ(log.ReportCount(), 2);
    EXPECT_EQ(log.report(0), configtest::SampleReport("4A1F"));
    // The log holds the replacement, not the first 0B0B report, and 4A1F is untouched.
    EXPECT_EQ(log.report(1), configtest::SampleReport("0B0B", "5"));
}

}  // namespace
