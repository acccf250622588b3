/*
 * Checks the system facts gathered for a crash report against what the Windows API reports
 * directly for the same process and machine. The tests compare the computer name with the host's
 * own name file, the process list and its text table with this process's id and image name, and
 * the modules table with a Toolhelp snapshot. They also compare the login name and memory texts
 * with GetUserNameA and with each other. The number, address, command-line and priority-class
 * formatters are checked against fixed pairs of input and expected text. Each test refreshes its
 * lists before reading them and shares no state with the others.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/AsciiCase.h"
#include "base/PathPieces.h"
#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/report/system/ComputerFacts.h"
#include "crash/report/system/NetworkFacts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/system/ProgramFacts.h"
#include "crash/report/system/UserFacts.h"
#include "crash/report/text/ModulesTable.h"
#include "crash/report/text/ProcessesTable.h"

namespace {

// Full path of this test executable; only its file name is used, to pick out this process's own
// entry in the process list.
std::string OwnPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// The host's own name, read past Wine through the root drive.
std::string HostName() {
    // If the file cannot be opened, getline leaves the name empty, and the test that reads it then
    // skips instead of failing.
    std::ifstream file("Z:\\proc\\sys\\kernel\\hostname");
    std::string name;
    std::getline(file, name);
    return name;
}

TEST(SystemFacts, ComputerNameIsTheHostsName) {
    const std::string host = HostName();
    if (host.empty()) GTEST_SKIP() << "no host file system under this system";
    // A Windows computer name holds at most MAX_COMPUTERNAME_LENGTH characters, so only that much
    // of the host name is compared, ignoring case.
    EXPECT_TRUE(base::SameTextIgnoringCase(faultra::ComputerName(), host.substr(0, MAX_COMPUTERNAME_LENGTH)))
        << faultra::ComputerName() << " / " << host;
}

TEST(SystemFacts, ProcessListHoldsThisProcess) {
    faultra::TFaultraProcessesList processes;
    processes.RefreshProcesses();
    ASSERT_GT(processes.count(), 0u);
    // The list must be sorted by strictly rising process id: ids 4, 88, 120 pass, but a repeated
    // 88, 88 fails.
    for (size_t i = 1; i < processes.count(); ++i) EXPECT_LT(processes[i - 1].Pid, processes[i].Pid);
    const faultra::TFaultraProcessInfo* own = processes.find(GetCurrentProcessId());
    ASSERT_NE(own, nullptr);
    // Only the file names are compared, ignoring case, so the check does not depend on how each
    // source spells the folder part.
    EXPECT_TRUE(base::SameTextIgnoringCase(base::FileNameOf(own->ImagePath), base::FileNameOf(OwnPath())))
        << own->ImagePath;
    EXPECT_GE(own->ThreadCount, 1u);

    faultra::TFaultraModuleOptions options("Mendora.exe");
    const std::string table = faultra::ProcessesTable(processes, options);
    // Each row of the processes table starts on a new line with a bar followed by the process id.
    const std::string row = "\r\n|" + std::to_string(GetCurrentProcessId());
    const size_t at = table.find(row);
    ASSERT_NE(at, std::string::npos);
    // The character after the id must end the number, so the id 12 cannot match a row that starts
    // with 123.
    EXPECT_TRUE(table[at + row.size()] == ' ' || table[at + row.size()] == '|');
}

TEST(SystemFacts, ModulesTableListsTheProcesssModules) {
    faultra::TFaultraModulesList modules;
    modules.RefreshModules();
    faultra::TFaultraModuleOptions options("Mendora.exe");
    const std::string table = faultra::ModulesTable(modules, options);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    int seen = 0;
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module), ++seen) {
        char handle[16];
        // The table writes each module handle as eight upper-case hex digits between bars, and the
        // cast keeps the low 32 bits: handle 0x00400000 becomes "|00400000|".
        std::snprintf(handle, sizeof handle, "|%08X|",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(module.hModule)));
        const size_t row = table.find(handle);
        ASSERT_NE(row, std::string::npos) << module.szModule;
        // The module's name must follow straight after the ten characters of the bars and the
        // eight hex digits.
        EXPECT_TRUE(base::StartsWithIgnoringCase(table.substr(row + 10), module.szModule)) << module.szModule;
    }
    CloseHandle(snapshot);
    EXPECT_GT(seen, 2);

    // With no log flags set, the table keeps only its heading, the underline and a blank line.
    options.SetLogFlags(0);
    EXPECT_EQ(faultra::ModulesTable(modules, options), "Modules Information:\r\n--------------------\r\n\r\n");
}

TEST(SystemFacts, UserAndMemory) {
    char user[256] = "";
    DWORD length = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &length));
    EXPECT_EQ(faultra::LoginName(), user);
    const std::string privileges = faultra::ProcessPrivileges();
    if (!privileges.empty()) {
        // When privileges are listed, each line ends in CRLF, and the name field is padded to 31
        // characters before " - ON" or " - OFF".
        EXPECT_EQ(privileges.substr(privileges.size() - 2), "\r\n");
        const std::string first = privileges.substr(0, privileges.find("\r\n"));
        EXPECT_TRUE(first.substr(31) == " - ON" || first.substr(31) == " - OFF") << first;
    }
    const std::string total = faultra::TotalMemoryText();
    ASSERT_GT(total.size(), 3u);
    EXPECT_EQ(total.substr(total.size() - 3), " Mb");
    // std::stoll reads the leading number and stops at the space before " Mb", so the megabyte
    // counts can be compared as numbers.
    EXPECT_GT(std::stoll(total), 0);
    EXPECT_LE(std::stoll(faultra::FreeMemoryText()), std::stoll(total));
}

TEST(SystemFacts, TextsOfNumbersAndNames) {
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "0"},           {1073741824ull * 3 / 2, "1,5"},   {1073741824ull * 12, "12"},
        {10737418, "0,01"}, {1073741824ull * 100 - 1, "100"},
    };
    // Bytes are shown as gigabytes of 2^30, with at most two decimals, the given separator and
    // trailing zeros dropped: 1.5 GiB gives "1,5", 10737418 bytes (about 0.00999 GiB) rounds to
    // "0,01", and one byte short of 100 GiB rounds to "100".
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(faultra::GigabytesText(bytes, ","), text) << bytes;

    // Each of the four parts is padded to three digits, and an empty address reads as all zeros.
    EXPECT_EQ(faultra::PaddedAddress("192.0.2.10"), "192.000.002.010");
    EXPECT_EQ(faultra::PaddedAddress(""), "000.000.000.000");
    EXPECT_EQ(faultra::PaddedAddress("0.0.0.0"), "000.000.000.000");

    const std::pair<std::string, std::string> commandLines[] = {
        {"\"C:\\Orventa\\Mendora.exe\" -a \"b c\"", "-a \"b c\""},
        {"  C:\\Orventa\\Mendora.exe   /x  ", "/x"},
        {"Mendora", ""},
        {"\"C:\\Program Files\\M.exe\"", ""},
    };
    // The program path is dropped whether it is quoted or not, along with the blanks around the
    // rest; inner quotes stay, and a line holding only a program gives "".
    for (const auto& [line, parameters] : commandLines) {
        EXPECT_EQ(faultra::CommandLineParameters(line), parameters) << line;
    }

    const std::pair<uint32_t, const char*> classes[] = {
        {32, "Normal"},           {64, "Low"}, {128, "High"}, {256, "Real-Time"}, {0x4000, "Below-Normal"},
        {0x8000, "Above-Normal"}, {0, ""},     {7, ""},
    };
    // Known priority-class values map to their names; 0 and other values give an empty name.
    for (const auto& [value, name] : classes) EXPECT_EQ(faultra::PriorityClassName(value), name);
    const std::pair<long, uint32_t> bases[] = {{0, 0},       {4, 64},   {6, 0x4000}, {8, 32},
                                               {10, 0x8000}, {13, 128}, {23, 128},   {24, 256}};
    // Base priorities map to classes by range: 4 to idle (64), 6 to below normal, 8 to normal, 10
    // to above normal, 13 through 23 to high, 24 to real-time, and 0 to no class.
    for (const auto& [base, value] : bases) EXPECT_EQ(faultra::PriorityClassOfBasePriority(base), value) << base;
}

}  // namespace
