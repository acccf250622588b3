#pragma once
#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

namespace rtl {

// A thread function of the run-time library and its argument.
using ThreadFunction = int (*)(void* parameter);

// What RawThreadStart receives: the function to run and its argument.
struct ThreadStartRecord {
    ThreadFunction function;
    void* parameter;
};

// Starts `function(parameter)` on a new thread through the library's raw
// start routine (and CreateThread, as imported by the program).
HANDLE BeginThread(ThreadFunction function, void* parameter, DWORD creationFlags, DWORD* threadId);
// Ends the calling thread (through ExitThread, as imported by the program).
[[noreturn]] void EndThread(DWORD exitCode);

// The library's raw thread start routine and the procedure that runs thread
// objects; the crash runtime recognises threads by them.
DWORD WINAPI RawThreadStart(void* startRecord);
int ThreadObjectProc(void* thread);

// Called on a thread whose function let an exception escape; replaceable.
extern void (*ThreadUnhandledException)(std::exception_ptr error);

// A thread object: Execute runs on the new thread. Execute is the class's
// run-method slot (virtual slot 1), which the crash runtime wraps. The system
// thread is made only once the object is complete (its class is final only
// after the derived constructors): by create, start or startNew.
class Thread {
public:
    static constexpr int kRunMethodSlot = 1;

    Thread() = default;
    virtual void DoTerminate();
    virtual void Execute() = 0;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    template <class T, class... Args>
    static T* startNew(Args&&... args) {
        T* thread = new T(std::forward<Args>(args)...);
        thread->start();
        return thread;
    }

    // Makes the system thread, running or suspended until start.
    void create(bool suspended);
    // Creates the thread running, or resumes one created suspended.
    void start();
    void terminate() { terminated_ = true; }
    // Waits for the thread to end; returns its exit code.
    DWORD waitFor();

    HANDLE handle() const { return handle_; }
    DWORD threadId() const { return threadId_; }
    bool finished() const { return finished_; }
    // What escaped Execute, if anything.
    std::exception_ptr fatalException() const { return fatalException_; }
    std::function<void()> onTerminate;

protected:
    bool terminated() const { return terminated_; }

private:
    friend int ThreadObjectProc(void* thread);

    HANDLE handle_ = nullptr;
    DWORD threadId_ = 0;
    bool suspended_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatalException_;
};

}  // namespace rtl
