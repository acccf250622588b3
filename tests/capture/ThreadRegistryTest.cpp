/*
 * Tests how the thread registry follows threads created while the runtime is active. Wrappers
 * placed in the program's import table record each new thread's start routine, parameter, thread
 * object and stack base. For a thread object they also record the thread that resumed it and that
 * thread's stack. The fixture rebuilds the runtime's setup for each test (active flag, a registry
 * holding the main thread, the hooking layer, the wrappers) and takes it down in reverse order.
 * Threads that return keep their records until a purge, while threads ending through ExitThread
 * lose theirs at once. Snapshots copy the list whole while threads are being created, and an
 * inactive runtime records nothing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "crash/capture/LibraryModules.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Thread.h"

namespace {

using faultra::ThreadRecord;
using faultra::TFaultraThreadsList;

// The registry as the runtime sets it up: the main thread registered and the
// wrappers in the program's import table.
class ThreadRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is marked active before the wrappers go in, so that threads created from
        // here on are recorded.
        faultra::Runtime().active = true;
        registry = std::make_unique<TFaultraThreadsList>();
        registry->registerMainThread();
        faultra::SetThreadRegistry(registry.get());
        // Init makes the current hooking layer. The wrappers are then placed in that layer's
        // import table.
        faultra::HookingLayer::Init();
        faultra::InstallThreadWrappers(faultra::HookingLayer::Current()->imports, faultra::LibraryModules());
    }
    // Undoes SetUp in reverse order, so the registry outlives the hooking layer that feeds it.
    void TearDown() override {
        faultra::HookingLayer::Done();
        faultra::SetThreadRegistry(nullptr);
        registry.reset();
        faultra::Runtime().active = false;
    }

    // A copy of the record of a thread, or a zeroed one.
    ThreadRecord recordOf(DWORD threadId) {
        // The read lock is held while the record is copied, so a writer cannot change it mid-copy.
        // Returning a copy lets the test read it after the lock is gone. A missing thread gives a
        // zeroed record, so ThreadId 0 means "not registered".
        TFaultraThreadsList::ReadLock hold(*registry);
        const int index = registry->findById(threadId);
        return index >= 0 ? *registry->at(index) : ThreadRecord{};
    }

    // The fixture owns the registry. The runtime is only given its raw pointer.
    std::unique_ptr<TFaultraThreadsList> registry;
};

// A thread object that notes what the registry says while it runs.
class Probe : public rtl::Thread {
public:
    // Runs on the new thread, under the registry's read lock. It checks that the wrapper
    // registered this object, and recorded this thread's own stack base, before the body ran.
    void Execute() override {
        ran = true;
        TFaultraThreadsList::ReadLock hold(*faultra::ThreadRegistry());
        const int index = faultra::ThreadRegistry()->findByObject(this);
        registered = index >= 0;
        stackBaseSet = registered && faultra::ThreadRegistry()->at(index)->StackBase == faultra::CurrentStackBase();
    }
    // Atomic because the test thread reads it. The two plain flags are read only after waitFor has
    // returned.
    std::atomic<bool> ran{false};
    bool registered = false;
    bool stackBaseSet = false;
};

TEST_F(ThreadRegistry, ThreadObjectStartedRunsThroughTheWrapperWithItsStarterRecorded) {
    std::unique_ptr<Probe> probe(rtl::Thread::startNew<Probe>());
    ASSERT_EQ(probe->waitFor(), 0u);
    EXPECT_TRUE(probe->ran);
    EXPECT_TRUE(probe->registered);
    EXPECT_TRUE(probe->stackBaseSet);

    const ThreadRecord record = recordOf(probe->threadId());
    EXPECT_EQ(record.ThreadObject, probe.get());
    EXPECT_EQ(record.ThreadHandle, probe->handle());
    // A thread object started without a priority is recorded with kNoPriority. Its saved thread
    // function is the library's thread-object routine, which the wrapper goes on to call.
    EXPECT_EQ(record.PriorityHint, faultra::kNoPriority);
    EXPECT_EQ(record.SavedThreadFunction, reinterpret_cast<void*>(&rtl::ThreadObjectProc));
    EXPECT_NE(record.SavedRunMethod, nullptr);
    // startNew resumes the thread from the test thread, so the test thread is recorded as its
    // resumer.
    EXPECT_EQ(record.ResumerThreadId, GetCurrentThreadId());
    // The starter's stack, from where it resumed (a few calls below this
    // frame) up to its base: present and bounded.
    ASSERT_NE(record.ResumerStack, nullptr);
    // The saved stack runs from the resume point up to the base. It must cover this frame but be
    // less than a page beyond it. For example, base 0x100000 and &record 0xFF800 give 2048, so the
    // size must lie between 2048 and 6144.
    const uintptr_t base = reinterpret_cast<uintptr_t>(faultra::CurrentStackBase());
    const uintptr_t here = reinterpret_cast<uintptr_t>(&record);
    EXPECT_GT(record.ResumerStackSize, base - here);
    EXPECT_LT(record.ResumerStackSize, base - here + 4096);
}

TEST_F(ThreadRegistry, SuspendedThreadRecordsItsResumerOnlyWhenResumed) {
    // create(true) makes the thread suspended. Its record already exists, with the object set but
    // no resumer. Only start() fills in ResumerThreadId.
    std::unique_ptr<Probe> probe(new Probe());
    probe->create(true);
    ThreadRecord before = recordOf(probe->threadId());
    EXPECT_EQ(before.ThreadObject, probe.get());
    EXPECT_EQ(before.ResumerThreadId, 0u);
    EXPECT_EQ(before.ResumerStack, nullptr);
    EXPECT_FALSE(probe->ran);

    probe->start();
    probe->waitFor();
    EXPECT_TRUE(probe->ran);
    EXPECT_EQ(recordOf(probe->threadId()).ResumerThreadId, GetCurrentThreadId());
}

// Atomic because the created thread writes it and the test thread reads it.
std::atomic<int> plainParameter{0};
DWORD WINAPI PlainThread(LPVOID parameter) {
    plainParameter = static_cast<int>(reinterpret_cast<INT_PTR>(parameter));
    // The return value must pass through the wrapper unchanged, so the test sees 7 as the exit
    // code.
    return 7;
}
DWORD WINAPI ExitingThread(LPVOID) {
    // ExitThread does not return. Exit code 5 must still reach GetExitCodeThread, and the exit
    // wrapper removes the record at once.
    ExitThread(5);
}

TEST_F(ThreadRegistry, PlainThreadsKeepTheirStartAndEndThroughTheExitWrapperAtOnce) {
    DWORD id = 0;
    HANDLE plain = CreateThread(nullptr, 0, PlainThread, reinterpret_cast<LPVOID>(41), 0, &id);
    ASSERT_NE(plain, nullptr);
    WaitForSingleObject(plain, 5000);
    DWORD code = 0;
    GetExitCodeThread(plain, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(plainParameter, 41);
    const ThreadRecord record = recordOf(id);  // returned, so still registered until a purge
    // The saved start address is the program's own function, and a plain thread has no thread
    // object.
    EXPECT_EQ(record.SavedStartAddress, reinterpret_cast<void*>(&PlainThread));
    EXPECT_EQ(record.ThreadObject, nullptr);
    EXPECT_NE(record.StackBase, nullptr);
    CloseHandle(plain);

    HANDLE exiting = CreateThread(nullptr, 0, ExitingThread, nullptr, 0, &id);
    WaitForSingleObject(exiting, 5000);
    GetExitCodeThread(exiting, &code);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(recordOf(id).ThreadId, 0u);  // gone without a purge
    CloseHandle(exiting);
}

// The parameter points to 21, so the thread's exit code becomes 42. This shows the library start
// routine returns the function's result.
int LibraryFunction(void* parameter) { return *static_cast<int*>(parameter) * 2; }

TEST_F(ThreadRegistry, LibraryThreadsRunTheirFunctionThroughTheLibraryStartRoutine) {
    int value = 21;
    DWORD id = 0;
    HANDLE thread = rtl::BeginThread(LibraryFunction, &value, 0, &id);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, 5000);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 42u);
    const ThreadRecord record = recordOf(id);
    // The record keeps the function and parameter given to BeginThread, not the ones of the
    // library start routine.
    EXPECT_EQ(record.SavedThreadFunction, reinterpret_cast<void*>(&LibraryFunction));
    EXPECT_EQ(record.SavedParameter, &value);
    CloseHandle(thread);
}

TEST_F(ThreadRegistry, PurgeRemovesEveryEndedThreadAlsoSeveralInARow) {
    // Created suspended, so that no creation purges one that already ended.
    std::vector<HANDLE> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(CreateThread(nullptr, 0, PlainThread, nullptr, CREATE_SUSPENDED, nullptr));
    for (HANDLE h : handles) ResumeThread(h);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, 5000);
    // One main thread plus the four that returned makes five.
    EXPECT_EQ(registry->count(), 5u);  // the main thread and four that returned
    // One purge must drop all four ended threads, even when they follow one another. Only the main
    // thread is left, at index 0.
    registry->purge();
    ASSERT_EQ(registry->count(), 1u);
    EXPECT_EQ(registry->at(0)->ThreadId, GetCurrentThreadId());
    for (HANDLE h : handles) CloseHandle(h);
}

// Keeps making and ending threads, so the registry grows and shrinks while snapshots are taken.
DWORD WINAPI CreateUntilStopped(LPVOID flag) {
    auto* stop = static_cast<std::atomic<bool>*>(flag);
    while (!*stop) {
        HANDLE h = CreateThread(nullptr, 0, PlainThread, nullptr, 0, nullptr);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
    return 0;
}

TEST_F(ThreadRegistry, SnapshotsAreWholeUnderConcurrentCreation) {
    std::atomic<bool> stop{false};
    HANDLE creator = CreateThread(nullptr, 0, CreateUntilStopped, &stop, 0, nullptr);
    for (int i = 0; i < 200; ++i) {
        // The Snapshot tag makes a copy of the live list. In each of the 200 rounds, every copied
        // entry must be whole, with a non-zero id and handle.
        TFaultraThreadsList snapshot(*registry, TFaultraThreadsList::Snapshot{});
        ASSERT_TRUE(snapshot.isSnapshot());
        ASSERT_GE(snapshot.count(), 1u);
        for (size_t r = 0; r < snapshot.count(); ++r) {
            ASSERT_NE(snapshot.at(r)->ThreadId, 0u);
            ASSERT_NE(snapshot.at(r)->ThreadHandle, nullptr);
        }
    }
    // The creator checks the flag once per round, so it ends after its current thread.
    stop = true;
    WaitForSingleObject(creator, 5000);
    CloseHandle(creator);
}

TEST_F(ThreadRegistry, InactiveRuntimeLeavesThreadsAlone) {
    // With the runtime inactive, the thread still runs and sees its parameter, but no record is
    // made for it.
    faultra::Runtime().active = false;
    DWORD id = 0;
    HANDLE plain = CreateThread(nullptr, 0, PlainThread, reinterpret_cast<LPVOID>(3), 0, &id);
    WaitForSingleObject(plain, 5000);
    EXPECT_EQ(plainParameter, 3);
    EXPECT_EQ(recordOf(id).ThreadId, 0u);
    CloseHandle(plain);
}

}  // namespace
