/*
 * Starts system threads through a heap record that the new thread copies and frees, and runs
 * Thread objects on them. RawThreadStart passes whatever escapes the function to
 * ThreadUnhandledException, while ThreadObjectProc stores what escapes Execute on the object,
 * marks it finished and calls DoTerminate. Thread creates its system thread lazily and tracks
 * whether it is suspended.
 */
#include "rtl/Thread.h"

#include <stdexcept>

namespace rtl {
namespace {

void IgnoreThreadException(std::exception_ptr) {}

}  // namespace

void (*ThreadUnhandledException)(std::exception_ptr error) = IgnoreThreadException;

DWORD WINAPI RawThreadStart(void* startRecord) {
    auto* record = static_cast<ThreadStartRecord*>(startRecord);
    // Copied before the delete, so the record is freed even when the function ends the thread
    // through EndThread.
    const ThreadStartRecord start = *record;
    delete record;
    try {
        return static_cast<DWORD>(start.function(start.parameter));
    } catch (...) {
        ThreadUnhandledException(std::current_exception());
        return static_cast<DWORD>(-1);
    }
}

HANDLE BeginThread(ThreadFunction function, void* parameter, DWORD creationFlags, DWORD* threadId) {
    auto* record = new ThreadStartRecord{function, parameter};
    DWORD id = 0;
    // Without a caller's id pointer a local one is used.
    HANDLE handle = CreateThread(nullptr, 0, RawThreadStart, record, creationFlags, threadId ? threadId : &id);
    // No thread exists to free the record.
    if (!handle) delete record;
    return handle;
}

void EndThread(DWORD exitCode) { ExitThread(exitCode); }

int ThreadObjectProc(void* object) {
    auto* thread = static_cast<Thread*>(object);
    try {
        // A thread terminated before it first ran skips Execute but still finishes and calls
        // DoTerminate.
        if (!thread->terminated_) thread->Execute();
    } catch (...) {
        thread->fatalException_ = std::current_exception();
    }
    thread->finished_ = true;
    thread->DoTerminate();
    return 0;
}

Thread::~Thread() {
    if (!handle_) return;
    // Flags termination, resumes a thread created suspended and waits, so Execute never outlives
    // the object.
    if (!finished_) {
        terminated_ = true;
        start();
        waitFor();
    }
    CloseHandle(handle_);
}

void Thread::create(bool suspended) {
    if (handle_) return;
    handle_ = BeginThread(ThreadObjectProc, this, suspended ? CREATE_SUSPENDED : 0, &threadId_);
    if (!handle_) throw std::runtime_error("cannot create a thread");
    suspended_ = suspended;
}

void Thread::start() {
    if (!handle_) {
        create(false);
    } else if (suspended_) {
        suspended_ = false;
        ResumeThread(handle_);
    }
}

DWORD Thread::waitFor() {
    WaitForSingleObject(handle_, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(handle_, &code);
    return code;
}

void Thread::DoTerminate() {
    if (onTerminate) onTerminate();
}

}  // namespace rtl
