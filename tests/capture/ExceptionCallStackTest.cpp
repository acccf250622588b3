/*
 * Tests BuildExceptionCallStack against a registry set up as the runtime keeps it. The test thread
 * is the main one, and two more threads are parked on an event: one started through rtl::Thread
 * and one through CreateThread. The list is collapsed into groups of thread id and live-stack flag
 * to check which threads appear and in what order, and GroupShows looks for a routine name within
 * a group. SetUp installs the thread wrappers and waits until both threads are parked; TearDown
 * releases them before undoing the runtime state.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "crash/capture/LibraryModules.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/threads/ExceptionCallStack.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/OptionValues.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Thread.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Manual-reset event both parked threads wait on; TearDown sets it so they can end.
HANDLE released = nullptr;
// Count of threads that reached their wait; SetUp spins until it reaches 2.
std::atomic<int> parked{0};
// Frame address inside the library thread, used as the stack pointer of a raise in that thread.
std::atomic<uint32_t> libraryStackPointer{0};

// Where a raise in the parked thread would have left its stack pointer.
__attribute__((noinline)) void RecordStackPointer() { libraryStackPointer = AddressOf(__builtin_frame_address(0)); }

// noinline keeps these routines as frames of their own, so the walked stacks show them by name.
__attribute__((noinline)) void ParkInLibraryThread() {
    RecordStackPointer();
    ++parked;
    WaitForSingleObject(released, INFINITE);
}

__attribute__((noinline)) void ParkInPlainThread() {
    ++parked;
    WaitForSingleObject(released, INFINITE);
}

class LibraryThread : public rtl::Thread {
public:
    void Execute() override { ParkInLibraryThread(); }
};

DWORD WINAPI PlainThread(LPVOID) {
    ParkInPlainThread();
    return 0;
}

// Its address is passed as the faulting code address, and the first entry of the list must carry
// it.
__attribute__((noinline)) void RaisedHere() { parked.load(); }

using Group = std::pair<uint32_t, int>;  // thread id, live stack

// Consecutive entries with the same thread id and live flag form one group, so a1 a1 b1 b0 gives
// three groups. A pair that returns after another group counts again.
std::vector<Group> GroupsOf(const TFaultraStackList& list) {
    std::vector<Group> groups;
    for (size_t i = 0; i < list.count(); ++i) {
        const Group group{list[i].ThreadId, list[i].LiveStack};
        if (groups.empty() || groups.back() != group) groups.push_back(group);
    }
    return groups;
}

// True when any line entry of the group resolves to the named routine.
bool GroupShows(const TFaultraStackList& list, Group group, const char* routine) {
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].ThreadId == group.first && list[i].LiveStack == group.second && list[i].Kind == kKindLine &&
            list[i].Routine.str() == routine)
            return true;
    return false;
}

// A registry as the runtime keeps it, with a thread started through the
// run-time library and a plain one, both parked; this thread is the main one.
class ExceptionCallStack : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is marked active, with this thread as main, before the registry and the
        // wrappers exist.
        Runtime().active = true;
        Runtime().mainThreadId = GetCurrentThreadId();
        registry = std::make_unique<TFaultraThreadsList>();
        registry->registerMainThread();
        SetThreadRegistry(registry.get());
        HookingLayer::Init();
        // The wrappers are installed before either thread starts, so both threads are registered
        // along with their creator's stack.
        InstallThreadWrappers(HookingLayer::Current()->imports, LibraryModules());

        released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        parked = 0;
        library.reset(rtl::Thread::startNew<LibraryThread>());
        plain = CreateThread(nullptr, 0, PlainThread, nullptr, 0, &plainId);
        while (parked < 2) Sleep(1);
    }

    void TearDown() override {
        SetEvent(released);
        // Threads left suspended would never end.
        EXPECT_EQ(WaitForSingleObject(library->handle(), 5000), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(plain, 5000), WAIT_OBJECT_0);
        library.reset();
        CloseHandle(plain);
        CloseHandle(released);
        // Undone in the reverse order of SetUp, so the registry outlives the hooks that write to
        // it.
        HookingLayer::Done();
        SetThreadRegistry(nullptr);
        registry.reset();
        Runtime().active = false;
    }

    TFaultraStackList build(const FaultingThreadStack& faulting, uint8_t flags) {
        // The builder reads a snapshot of the registry and is also given the live registry.
        const TFaultraThreadsList snapshot(*registry, TFaultraThreadsList::Snapshot{});
        TFaultraStackList list;
        BuildExceptionCallStack(list, faulting, snapshot, *registry, flags);
        return list;
    }

    // noinline makes the frame address this call's own; the stack base is the current thread's.
    __attribute__((noinline)) FaultingThreadStack thisThread() const {
        return {GetCurrentThreadId(), AddressOf(reinterpret_cast<const void*>(&RaisedHere)),
                AddressOf(__builtin_frame_address(0)), AddressOf(CurrentStackBase())};
    }

    std::unique_ptr<TFaultraThreadsList> registry;
    std::unique_ptr<LibraryThread> library;
    HANDLE plain = nullptr;
    DWORD plainId = 0;
};

// Flag bits that list both kinds of other thread.
constexpr uint8_t kBothKinds = (1 << ListLibraryThreads) | (1 << ListSystemThreads);

// The faulting thread from its raise address, then the other registered
// threads in registry order, each followed by the copy of its creator's
// stack; never the main thread.
TEST_F(ExceptionCallStack, OtherThreadsFollowTheFaultingOne) {
    const TFaultraStackList list = build(thisThread(), kBothKinds);
    const uint32_t main = GetCurrentThreadId(), libraryId = library->threadId();
    // A live flag of 1 marks a thread's own stack and 0 the copy of its creator's stack. The main
    // thread appears only as the faulting one.
    const std::vector<Group> expected = {{main, 1}, {libraryId, 1}, {libraryId, 0}, {plainId, 1}, {plainId, 0}};
    ASSERT_EQ(GroupsOf(list), expected);
    EXPECT_EQ(list[0].IsFirstAddress, 1);
    EXPECT_EQ(list[0].CodeAddress, AddressOf(reinterpret_cast<const void*>(&RaisedHere)));
    EXPECT_TRUE(GroupShows(list, {main, 1}, "TestBody"));
    EXPECT_TRUE(GroupShows(list, {libraryId, 1}, "ParkInLibraryThread"));
    EXPECT_TRUE(GroupShows(list, {libraryId, 0}, "SetUp")) << "started by the test's set-up";
    EXPECT_TRUE(GroupShows(list, {plainId, 1}, "ParkInPlainThread"));
    EXPECT_TRUE(GroupShows(list, {plainId, 0}, "SetUp"));
}

// Each flag alone lists only its kind of thread; StackWalkModeA alone lists none beyond the
// faulting one.
TEST_F(ExceptionCallStack, OptionsChooseTheKindsOfThreadListed) {
    const uint32_t main = GetCurrentThreadId(), libraryId = library->threadId();
    const struct {
        uint8_t flags;
        std::vector<Group> groups;
    } cases[] = {
        {1 << ListLibraryThreads, {{main, 1}, {libraryId, 1}, {libraryId, 0}}},
        {1 << ListSystemThreads, {{main, 1}, {plainId, 1}, {plainId, 0}}},
        {1 << StackWalkModeA, {{main, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupsOf(build(thisThread(), c.flags)), c.groups) << int{c.flags};
}

// Another thread raised: its own stack and creator copy first, the main
// thread still left out.
TEST_F(ExceptionCallStack, FaultInAnotherThread) {
    const uint32_t libraryId = library->threadId();
    const int index = registry->findById(libraryId);
    ASSERT_GE(index, 0);
    // The stack pointer recorded in the parked thread and its registered stack base let the
    // builder walk that thread's stack.
    const FaultingThreadStack faulting{libraryId, AddressOf(reinterpret_cast<const void*>(&RaisedHere)),
                                       libraryStackPointer, AddressOf(registry->at(index)->StackBase)};
    const TFaultraStackList list = build(faulting, kBothKinds);
    const std::vector<Group> expected = {{libraryId, 1}, {libraryId, 0}, {plainId, 1}, {plainId, 0}};
    EXPECT_EQ(GroupsOf(list), expected);
    EXPECT_TRUE(GroupShows(list, {libraryId, 1}, "ParkInLibraryThread"));
}

// A list the capture point made stands for the faulting thread's walk.
TEST_F(ExceptionCallStack, ReadyListIsUsedInsteadOfAWalk) {
    TFaultraStackList ready;
    // Thread id 77 exists only in this list, so a group with that id shows the list was taken as
    // it is.
    ready.append(ResolveAddress(AddressOf(reinterpret_cast<const void*>(&RaisedHere)), 77, true, true));
    ready.append(ResolveAddress(AddressOf(reinterpret_cast<const void*>(&ParkInPlainThread)), 77, false, true));
    FaultingThreadStack faulting = thisThread();
    faulting.readyList = &ready;
    const TFaultraStackList list = build(faulting, 1 << ListSystemThreads);
    const std::vector<Group> expected = {{77, 1}, {plainId, 1}, {plainId, 0}};
    ASSERT_EQ(GroupsOf(list), expected);
    EXPECT_EQ(list[0].Routine.str(), "RaisedHere");
    EXPECT_EQ(list[1].Routine.str(), "ParkInPlainThread");
    // The third entry starts the plain thread's walk, not the ready list.
    EXPECT_NE(list[2].ThreadId, 77u);
}

}  // namespace
}  // namespace faultra
