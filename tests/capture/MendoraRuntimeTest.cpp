#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/CapturedRun.h"
#include "tests/support/Files.h"
#include "tests/support/GuiDriver.h"

// Mendora.exe as the user starts it: its module data switches the runtime on,
// so by the time the main window shows, the program's own import table sends
// thread creation through the registry's wrappers; closing the window still
// ends the program cleanly.
namespace {

class RemoteImage {
public:
    explicit RemoteImage(DWORD pid)
        : process_(OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        MODULEENTRY32 module{};
        module.dwSize = sizeof module;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        // The first module of a process is its executable.
        if (snapshot != INVALID_HANDLE_VALUE && Module32First(snapshot, &module)) {
            base_ = reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
            size_ = module.modBaseSize;
        }
        if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
    }
    ~RemoteImage() {
        if (process_) CloseHandle(process_);
    }
    RemoteImage(const RemoteImage&) = delete;
    RemoteImage& operator=(const RemoteImage&) = delete;

    bool readable() const { return process_ && size_ != 0; }
    bool contains(std::uintptr_t address) const { return address >= base_ && address < base_ + size_; }

    // Where each import slot of `dll` (by procedure name) points in the running program.
    std::map<std::string, std::uintptr_t> importSlots(const char* dll) const {
        std::map<std::string, std::uintptr_t> slots;
        const auto dos = read<IMAGE_DOS_HEADER>(base_);
        const auto nt = read<IMAGE_NT_HEADERS32>(base_ + dos.e_lfanew);
        const IMAGE_DATA_DIRECTORY directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (std::uintptr_t at = base_ + directory.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto descriptor = read<IMAGE_IMPORT_DESCRIPTOR>(at);
            if (descriptor.Name == 0) break;
            if (lstrcmpiA(text(base_ + descriptor.Name).c_str(), dll) != 0) continue;
            std::uintptr_t names = base_ + descriptor.OriginalFirstThunk;
            std::uintptr_t targets = base_ + descriptor.FirstThunk;
            for (;; names += 4, targets += 4) {
                const auto name = read<IMAGE_THUNK_DATA32>(names);
                if (name.u1.AddressOfData == 0) break;
                if (IMAGE_SNAP_BY_ORDINAL32(name.u1.Ordinal)) continue;
                const std::string procedure = text(base_ + name.u1.AddressOfData + offsetof(IMAGE_IMPORT_BY_NAME, Name));
                slots[procedure] = read<IMAGE_THUNK_DATA32>(targets).u1.Function;
            }
        }
        return slots;
    }

private:
    template <class T>
    T read(std::uintptr_t address) const {
        T value{};
        SIZE_T got = 0;
        if (!ReadProcessMemory(process_, reinterpret_cast<LPCVOID>(address), &value, sizeof value, &got) ||
            got != sizeof value)
            throw std::runtime_error("unreadable memory at " + std::to_string(address));
        return value;
    }
    std::string text(std::uintptr_t address) const {
        std::string result;
        for (char c; (c = read<char>(address)) != 0; ++address) result += c;
        return result;
    }

    HANDLE process_;
    std::uintptr_t base_ = 0;
    std::size_t size_ = 0;
};

TEST(MendoraRuntime, ThreadFunctionsGoThroughTheRegistryWhileTheProgramRuns) {
    testsupport::Program mendora(MENDORA_EXE);
    const HWND window = mendora.waitForWindow("TMainForm", "Memo1");
    ASSERT_NE(window, nullptr) << "the main window did not appear";
    {
        const RemoteImage image(mendora.pid());
        ASSERT_TRUE(image.readable());
        const std::map<std::string, std::uintptr_t> kernel32 = image.importSlots("kernel32.dll");
        for (const char* wrapped : {"CreateThread", "ResumeThread", "ExitThread"}) {
            ASSERT_TRUE(kernel32.count(wrapped)) << wrapped << " is not imported";
            EXPECT_TRUE(image.contains(kernel32.at(wrapped))) << wrapped << " still goes to the system";
        }
        // The others are left to the system.
        ASSERT_TRUE(kernel32.count("GetTickCount"));
        EXPECT_FALSE(image.contains(kernel32.at("GetTickCount")));
    }
    testsupport::Close(window);
    ASSERT_TRUE(mendora.waitForExit());
    EXPECT_EQ(mendora.exitCode(), 0u);
}

// A nightly run that fails to start: the error reaches the crash runtime,
// nothing waits for anybody, the message goes to standard error, the status
// says the run did not complete, and the report the log keeps is written
// for the pharmacy's staff, in Portuguese.
TEST(MendoraRuntime, UnattendedRunWithAnUnreadableAliasFileEndsWithStatusTwo) {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    const std::string aliases = std::string(folder) + "unreadable-aliases.ini";
    std::FILE* file = std::fopen(aliases.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is no alias file\r\n", file);
    std::fclose(file);
    SetEnvironmentVariableA("MENDORA_ALIASES", aliases.c_str());
    std::string log = MENDORA_EXE;
    log = log.substr(0, log.find_last_of('.')) + ".qxf";
    DeleteFileA(log.c_str());
    const DWORD start = GetTickCount();
    const testsupport::CapturedRun run = testsupport::RunCaptured(std::string("\"") + MENDORA_EXE + "\" /auto");
    const DWORD seconds = (GetTickCount() - start) / 1000;
    SetEnvironmentVariableA("MENDORA_ALIASES", nullptr);
    DeleteFileA(aliases.c_str());

    ASSERT_TRUE(run.finished) << "still running: something waits for somebody";
    EXPECT_LT(seconds, 20u);
    EXPECT_EQ(run.exitCode, 2u) << run.output << run.error;
    EXPECT_NE(run.error.find("Arquivo de configura"), std::string::npos) << run.error;

    const std::string report = testsupport::ReadText(log);
    ASSERT_EQ(report.rfind("FaultraLog 6.0.20\r\n\r\nPrograma:\r\n", 0), 0u) << report.substr(0, 200);
    for (const char* line : {"\r\nErro:\r\n", "\r\n  2.6 Mensagem ", "\r\nPilha de chamadas:\r\n",
                             "\r\n|Endere\xe7o|M\xf3" "dulo", "\r\nM\xf3" "dulos carregados:\r\n",
                             "\r\nRegistradores:\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
    EXPECT_NE(report.find("Arquivo de configura"), std::string::npos);
}

}  // namespace
