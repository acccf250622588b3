#include "CapturedRun.h"

#include <thread>

namespace testsupport {
namespace {

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Pipe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&read, &write, &inherit, 0);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        if (read) CloseHandle(read);
        if (write) CloseHandle(write);
    }
    void closeWrite() {
        CloseHandle(write);
        write = nullptr;
    }
};

void ReadAll(HANDLE pipe, std::string& text) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
}

}  // namespace

CapturedRun RunCaptured(const std::string& commandLine, const std::string& folder, DWORD timeoutMs) {
    CapturedRun run;
    Pipe output, error;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output.write;
    startup.hStdError = error.write;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        run.exitCode = static_cast<DWORD>(-1);
        return run;
    }
    output.closeWrite();
    error.closeWrite();
    std::thread errorReader(ReadAll, error.read, std::ref(run.error));
    std::thread outputReader(ReadAll, output.read, std::ref(run.output));
    run.finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (!run.finished) TerminateProcess(process.hProcess, 255);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    outputReader.join();
    errorReader.join();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace testsupport
