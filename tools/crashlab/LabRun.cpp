/*
 * Runs one lab command: it sets the freeze length, then raises the command's kind on the main
 * thread, on a run-time library thread object, or on a bare Win32 thread. For either thread it
 * waits for the end and prints the exit code, then prints the closing line.
 */
#include "tools/crashlab/LabRun.h"

#include <windows.h>

#include <cstdio>
#include <exception>

#include "rtl/Exceptions.h"
#include "rtl/Thread.h"
#include "tools/crashlab/LabFreeze.h"

namespace crashlab {
namespace {

void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void Raise(const LabCommand& command) {
    // Unhandled, the exception leaves this function for the thread or the runtime to meet;
    // handled, the catch-all prints its message and swallows it.
    if (!command.handled) return command.kind->raise();
    try {
        command.kind->raise();
    } catch (...) {
        std::printf("the lab caught: %s\n", rtl::ExceptionMessage(std::current_exception()).c_str());
        std::fflush(stdout);
    }
}

class TLabThread : public rtl::Thread {
public:
    explicit TLabThread(const LabCommand& command) : command_(command) {}

protected:
    void Execute() override { Raise(command_); }

private:
    // Held by reference, so the command must outlive the thread; RunLabKind ensures this by
    // calling waitFor before the thread object leaves scope.
    const LabCommand& command_;
};

DWORD WINAPI PlainThread(LPVOID command) {
    Raise(*static_cast<const LabCommand*>(command));
    return 0;
}

}  // namespace

void RunLabKind(const LabCommand& command) {
    SetFreezeSeconds(command.freezeSeconds);
    switch (command.thread) {
        case LabThread::Main:
            Raise(command);
            break;
        case LabThread::Library: {
            TLabThread thread(command);
            thread.start();
            // fatalException tells whether the thread object kept the exception that ended
            // Execute.
            const DWORD code = thread.waitFor();
            std::printf("the thread object ended with code %lu%s\n", static_cast<unsigned long>(code),
                        thread.fatalException() ? ", keeping the exception that ended it" : "");
            std::fflush(stdout);
            break;
        }
        case LabThread::Plain: {
            DWORD id = 0;
            // The thread only reads the command, and the cast just fits the LPVOID parameter. The
            // infinite wait keeps the command alive until the thread ends.
            const HANDLE thread = CreateThread(nullptr, 0, PlainThread, const_cast<LabCommand*>(&command), 0, &id);
            WaitForSingleObject(thread, INFINITE);
            DWORD code = 0;
            GetExitCodeThread(thread, &code);
            CloseHandle(thread);
            std::printf("the thread ended with code %lu\n", static_cast<unsigned long>(code));
            std::fflush(stdout);
            break;
        }
    }
    Say("the lab ends");
}

}  // namespace crashlab
