/*
 * Starts a program with its standard output and error sent to two pipes, and reads both pipes
 * until the writers are gone. Reading stops early in two cases: output has been silent for a while
 * after the program exited, or the program hit the time limit before exiting and was killed. Each
 * pass of the loop drains both pipes without blocking, checks whether the program has ended and
 * the clocks, and sleeps briefly only when nothing came.
 */
#include "tests/support/CapturedRun.h"

namespace testsupport {
namespace {

// Once the program has ended, output that stays silent this long is over:
// a process the system starts on the program's behalf (Wine's desktop) may
// hold the pipes open for good.
constexpr DWORD kQuietAfterExitMs = 3000;
// The wait between passes when neither pipe had data.
constexpr DWORD kPollMs = 10;

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    bool open = true;  // the writers have not all gone
    Pipe() {
        // The handles are made inheritable so the child receives the write ends.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&read, &write, &inherit, 0);
        // The read end is not inherited. A child holding it would keep the pipe alive.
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
    // Takes what is waiting; true when something came.
    bool drain(std::string& text) {
        DWORD available = 0;
        // Peeking fails once every write end is closed. The pipe is then marked finished, which is
        // what ends the loop.
        if (!PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr)) {
            open = false;
            return false;
        }
        // Reading only what the peek reported keeps ReadFile from blocking on an empty pipe.
        if (available == 0) return false;
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(read, chunk.data(), available, &got, nullptr)) return false;
        text.append(chunk, 0, got);
        return got > 0;
    }
};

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
    // The parent closes its own copies of the write ends. Only then can the pipes break when the
    // child's copies close.
    output.closeWrite();
    error.closeWrite();
    const DWORD start = GetTickCount();
    DWORD lastData = start;
    bool exited = false;
    while (output.open || error.open) {
        // The bitwise | makes both pipes drain on every pass, where || would skip the error pipe
        // whenever output had data.
        const bool came = output.drain(run.output) | error.drain(run.error);
        const DWORD now = GetTickCount();
        if (came) lastData = now;
        if (!exited && WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            exited = true;
            // The silent period starts at the moment of exit, so output that is still buffered at
            // that point gets the full three seconds.
            lastData = now;
        }
        if (exited && now - lastData >= kQuietAfterExitMs) break;
        // The time limit applies only before exit. Unsigned tick subtraction stays correct when
        // the counter wraps.
        if (!exited && now - start >= timeoutMs) {
            TerminateProcess(process.hProcess, 255);
            // Waiting for the killed process means its exit code is 255 when it is read below.
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
        // A pass that read something goes round again at once, to empty the pipes faster.
        if (!came) Sleep(kPollMs);
    }
    run.finished = exited;
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace testsupport
