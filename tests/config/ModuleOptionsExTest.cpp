/*
 * Checks TFaultraModuleOptionsEx against the rest of the process. The host program's options
 * publish a shared copy that the helper library config_shared_options.dll reads back, while
 * another module's options leave that copy alone. Only the host module's options switch the freeze
 * watchdog, and only when the switch actually changes. CurrentFaultraLogOptions fails with an
 * assertion until options are activated. LogFileName turns a location into a log path, creating
 * folders, falling back to the AppData folder, and leaving a log that another thread is writing in
 * place.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "crash/config/LogFilePath.h"
#include "crash/config/ModuleOptionsEx.h"

using namespace faultra;

namespace {

std::string ProgramPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string TempFolder(const std::string& name) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "faultra-" + name + "-" + std::to_string(GetCurrentProcessId());
}

TEST(ModuleOptionsEx, SharedCopyReachesAnotherModuleOfTheProcess) {
    // Marking the test program as the host makes options built for ProgramPath() the host's
    // options.
    SetRuntimeHostModule(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
    HMODULE library = LoadLibraryA("config_shared_options.dll");
    ASSERT_NE(library, nullptr);
    // The helper returns a number derived from the shared copy it reads; 2000 is what it returns
    // while the program publishes nothing.
    auto refreshed = reinterpret_cast<int (*)()>(GetProcAddress(library, "RefreshedDialogKind"));
    ASSERT_NE(refreshed, nullptr);
    {
        TFaultraModuleOptionsEx program(ProgramPath());
        ASSERT_EQ(program.ModuleInstance(), reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
        program.BeginUpdate();
        program.SetDialogKind(3);
        program.Filters().Add({true, "EAbort", "", 0, 0, 0, 0});
        program.SetText(3, "Erro");
        // Between BeginUpdate and EndUpdate no change is published.
        EXPECT_EQ(refreshed(), 2000) << "nothing is published during an update";
        program.EndUpdate();
        program.Changed();
        EXPECT_EQ(refreshed(), 3101);
        program.SetDialogKind(1);
        // Outside an update, a single setter publishes at once.
        EXPECT_EQ(refreshed(), 1101);

        // A library's own options never overwrite the program's copy.
        TFaultraModuleOptionsEx plugIn("config_shared_options.dll");
        EXPECT_NE(plugIn.ModuleInstance(), 0u);
        plugIn.SetDialogKind(0);
        EXPECT_EQ(refreshed(), 1101);
    }
    // Destroying the program's options withdraws the shared copy.
    EXPECT_EQ(refreshed(), 2000) << "the copy goes with its options";
    FreeLibrary(library);
}

// Holds the argument of each watchdog switch, in order, so the test can compare the whole
// sequence.
std::vector<bool> watchdogCalls;
void RecordWatchdog(bool run) { watchdogCalls.push_back(run); }

TEST(ModuleOptionsEx, HostModuleSwitchesTheWatchdogOnRealChanges) {
    SetRuntimeHostModule(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
    SetFreezeWatchdogSwitch(RecordWatchdog);
    watchdogCalls.clear();
    TFaultraModuleOptionsEx program(ProgramPath());
    program.SetFreezeDetection(true);
    // Setting the same value again switches nothing, so the sequence gets only one true here.
    program.SetFreezeDetection(true);
    program.SetHandlingEnabled(false);
    program.SetHandlingEnabled(true);
    EXPECT_EQ(watchdogCalls, (std::vector<bool>{true, false, true}));

    // Options read over them switch it as well, when they change it.
    TFaultraModuleOptionsEx stored(ProgramPath());
    ByteWriter stream;
    stored.SaveToStream(stream);
    ByteReader reader(stream.Data());
    // Loading options whose freeze detection differs switches the watchdog off; loading the same
    // stream again changes nothing and adds no call.
    program.LoadFromStream(reader);
    ByteReader again(stream.Data());
    program.LoadFromStream(again);
    EXPECT_EQ(watchdogCalls, (std::vector<bool>{true, false, true, false}));

    TFaultraModuleOptionsEx other("kernel32.dll");
    other.SetFreezeDetection(true);
    EXPECT_TRUE(other.FreezeDetection());
    // Options of a module other than the host change their own value but never switch the
    // watchdog.
    EXPECT_EQ(watchdogCalls.size(), 4u);
    // Clearing the switch keeps later tests from writing into watchdogCalls.
    SetFreezeWatchdogSwitch(nullptr);
}

TEST(ModuleOptionsEx, CurrentOptionsNeedAnActivatedRuntime) {
    ActivateModuleOptions(nullptr);
    try {
        CurrentFaultraLogOptions();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& failure) {
        // The assertion message names the function and the program, config_tests.exe.
        EXPECT_NE(failure.message().find("CurrentFaultraLogOptions"), std::string::npos);
        EXPECT_NE(failure.message().find("config_tests.exe"), std::string::npos);
    }
    TFaultraModuleOptionsEx options(ProgramPath());
    ActivateModuleOptions(&options);
    EXPECT_EQ(&CurrentFaultraLogOptions(), &options);
    // Deactivating again leaves later tests with no active options.
    ActivateModuleOptions(nullptr);
}

TEST(ModuleOptionsEx, LogFileNameFollowsTheLocation) {
    const std::string folder = TempFolder("logs");
    TFaultraModuleOptionsEx options("C:\\Programas\\Balcao.vshost.exe");

    options.SetLogLocation(folder + "\\a\\b");
    // A location that is a folder gets the module's name with ".vshost" dropped and ".qxf" added;
    // the folders are created and the file used to probe them is deleted.
    EXPECT_EQ(options.LogFileName(""), folder + "\\a\\b\\Balcao.qxf");
    EXPECT_NE(GetFileAttributesA((folder + "\\a\\b").c_str()), INVALID_FILE_ATTRIBUTES) << "folder created";
    EXPECT_EQ(GetFileAttributesA((folder + "\\a\\b\\Balcao.qxf").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the test file is removed";

    options.SetLogLocation(folder + "\\Registo.QXF");
    // A location naming a .qxf file is used as it stands, with its case kept.
    EXPECT_EQ(options.LogFileName(""), folder + "\\Registo.QXF");

    options.SetLogLocation(folder + "\\");
    // With a folder location, a module path passed in supplies the name instead of the options'
    // own.
    EXPECT_EQ(options.LogFileName("D:\\Outro\\Caixa.exe"), folder + "\\Caixa.qxf");

    options.SetLogFlags(static_cast<uint8_t>(options.LogFlags() | (1 << ComputerNameInLogName)));
    const std::string computer = ComputerNameForFileName();
    ASSERT_FALSE(computer.empty());
    // The computer-name flag adds "_" and the computer name before the extension.
    EXPECT_EQ(options.LogFileName(""), folder + "\\Balcao_" + computer + ".qxf");
}

// Every process of the program asks where its log is, unguarded, while
// another may be writing that log for the first time: the asking must not
// touch the log's own name. Each round is a log that is not there yet.
TEST(ModuleOptionsEx, AskingWhereTheLogIsNeverRemovesALogBeingWritten) {
    const std::string folder = TempFolder("race");
    ASSERT_TRUE(ForceFolders(folder));
    const auto logOfRound = [&](int round) { return folder + "\\Balcao" + std::to_string(round) + ".qxf"; };
    constexpr int kRounds = 300;
    std::atomic<int> round{0};
    std::thread asker([&] {
        TFaultraModuleOptionsEx options("C:\\Programas\\Balcao.exe");
        // The round is read once per pass, so the location set and the name expected always belong
        // to the same round.
        for (int now; (now = round) < kRounds;) {
            options.SetLogLocation(logOfRound(now));
            EXPECT_EQ(options.LogFileName(""), logOfRound(now));
        }
    });
    int lost = 0;
    for (; round < kRounds; ++round) {
        // Yielding before each round lets the asker's questions interleave with the first write of
        // a log.
        Sleep(0);
        const std::string log = logOfRound(round);
        // OPEN_ALWAYS creates the log as a first writer would.
        HANDLE file = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "report", 6, &written, nullptr);
        CloseHandle(file);
        // The short sleep gives the asker time to act on this round's log before the check.
        Sleep(1);
        if (GetFileAttributesA(log.c_str()) == INVALID_FILE_ATTRIBUTES) ++lost;
    }
    asker.join();
    for (int each = 0; each < kRounds; ++each) DeleteFileA(logOfRound(each).c_str());
    EXPECT_EQ(lost, 0) << "logs removed by the question where the log is";
    WIN32_FIND_DATAA found;
    // Only "." and ".." may be left, so no probe file from LogFileName outlives its question.
    const HANDLE left = FindFirstFileA((folder + "\\*").c_str(), &found);
    ASSERT_NE(left, INVALID_HANDLE_VALUE);
    do {
        const std::string name = found.cFileName;
        EXPECT_TRUE(name == "." || name == "..") << "left behind: " << name;
    } while (FindNextFileA(left, &found));
    FindClose(left);
    RemoveDirectoryA(folder.c_str());
}

TEST(ModuleOptionsEx, UnusableLocationFallsBackToTheDataFolder) {
    const std::string blocker = TempFolder("blocker");
    HANDLE file = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    TFaultraModuleOptionsEx options("C:\\Programas\\Balcao.exe");
    options.SetLogLocation(blocker + "\\sub");  // a folder inside a file cannot exist
    const std::string path = options.LogFileName("");
    char appData[MAX_PATH] = "";
    ASSERT_GT(GetEnvironmentVariableA("AppData", appData, sizeof appData), 0u);
    // The fallback is AppData\FaultraLog, then a folder named after the test program, then the
    // module's log name.
    EXPECT_EQ(path, std::string(appData) + "\\FaultraLog\\config_tests\\Balcao.qxf");
    DeleteFileA(blocker.c_str());
}

}  // namespace
