#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <atomic>
#include <memory>

#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/debuginfo/stack/SuspendedStacks.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

std::atomic<uint32_t> victimStackBase{0};
std::atomic<bool> lockNow{false}, holding{false}, release{false};

// Holds the locks of the process heap and of the C runtime's heap while it
// spins: any allocation on another thread waits until it lets go.
__attribute__((noinline)) void SpinWithTheHeapsLocked() {
    const auto runtimeHeap = reinterpret_cast<HANDLE>(_get_heap_handle());
    HeapLock(GetProcessHeap());
    HeapLock(runtimeHeap);
    holding = true;
    while (!release) {
    }
    HeapUnlock(runtimeHeap);
    HeapUnlock(GetProcessHeap());
}

DWORD WINAPI Victim(LPVOID) {
    victimStackBase = AddressOf(CurrentStackBase());
    while (!lockNow) Sleep(1);
    SpinWithTheHeapsLocked();
    return 0;
}

struct Taking {
    SuspendedStacks* stacks;
    HANDLE start, done;
};

DWORD WINAPI TakeWhenAsked(LPVOID data) {
    auto* taking = static_cast<Taking*>(data);
    WaitForSingleObject(taking->start, INFINITE);
    taking->stacks->take();
    SetEvent(taking->done);
    return 0;
}

// The copies are taken while a suspended thread holds the heaps' locks: a
// single allocation would wait until that thread runs again, and it never
// would. Only afterwards does the walk of the copy resolve its frames.
TEST(SuspendedStacks, TakingTheCopiesAllocatesNothing) {
    DWORD victimId = 0;
    const HANDLE victim = CreateThread(nullptr, 0, Victim, nullptr, 0, &victimId);
    ASSERT_NE(victim, nullptr);
    while (!victimStackBase) Sleep(1);
    SuspendedStacks stacks({{victimId, victim, victimStackBase, nullptr, 0}});
    Taking taking{&stacks, CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    const HANDLE taker = CreateThread(nullptr, 0, TakeWhenAsked, &taking, 0, nullptr);
    ASSERT_NE(taker, nullptr);

    lockNow = true;
    while (!holding) Sleep(1);
    SetEvent(taking.start);
    const DWORD waited = WaitForSingleObject(taking.done, 10000);
    release = true;
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "taking the copies waited for the heap";
    WaitForSingleObject(taker, INFINITE);
    WaitForSingleObject(victim, INFINITE);
    CloseHandle(taker);
    CloseHandle(victim);
    CloseHandle(taking.start);
    CloseHandle(taking.done);

    TFaultraStackList list;
    stacks.walk(list, true);
    bool spinning = false;
    for (size_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list[i].ThreadId, victimId);
        EXPECT_EQ(list[i].LiveStack, 1);
        spinning |= list[i].Kind == kKindLine && list[i].Routine.str() == "Victim";
    }
    EXPECT_TRUE(spinning) << "the copy holds the victim's frames";
}

// A thread that cannot be suspended or read gives no frames.
TEST(SuspendedStacks, ThreadsThatCannotBeReadGiveNothing) {
    SuspendedStacks stacks({{1234, nullptr, 0, nullptr, 0}});
    stacks.take();
    TFaultraStackList list;
    stacks.walk(list, true);
    EXPECT_EQ(list.count(), 0u);
}

}  // namespace
}  // namespace faultra
