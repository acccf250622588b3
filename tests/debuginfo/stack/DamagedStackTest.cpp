#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "GuardedCode.h"
#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/stack/WalkStack.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

__attribute__((noinline)) uint32_t ReturnAddress() { return AddressOf(__builtin_return_address(0)); }
// Two call sites of this program, in two routines.
__attribute__((noinline)) uint32_t FirstCallSite() { return ReturnAddress() + 0 * static_cast<uint32_t>(GetTickCount()); }
__attribute__((noinline)) uint32_t SecondCallSite() { return ReturnAddress() + 0 * static_cast<uint32_t>(GetTickCount()); }

bool HasFrame(const TFaultraStackList& list, uint32_t address) {
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].CodeAddress == address) return true;
    return false;
}

// Memory laid out as a stack by the test: pages of slots, some of them made
// unreadable.
class FakeStack {
public:
    explicit FakeStack(size_t pages) : size_(pages * 4096) {
        start_ = static_cast<uint32_t*>(VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    ~FakeStack() { VirtualFree(start_, 0, MEM_RELEASE); }

    uint32_t* page(size_t index) const { return start_ + index * 1024; }
    void protect(size_t index, DWORD protection) const {
        DWORD previous = 0;
        VirtualProtect(page(index), 4096, protection, &previous);
    }
    bool guarded(size_t index) const {
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(page(index), &info, sizeof info);
        return (info.Protect & PAGE_GUARD) != 0;
    }
    uint32_t first() const { return AddressOf(start_); }
    uint32_t last() const { return AddressOf(start_) + static_cast<uint32_t>(size_) - 1; }

private:
    size_t size_;
    uint32_t* start_;
};

// A stack with a guard page and a page that cannot be read in its middle:
// the walk skips both without touching them and finds the frames on either
// side; values pointing into unreadable code are not followed either.
TEST(DamagedStack, UnreadablePartsAreSkippedUnread) {
    const uint32_t first = FirstCallSite(), second = SecondCallSite();
    testing::GuardedCode code;
    const uint32_t callIntoGuard = code.endingBefore({0xE8, 0, 0, 0, 0});
    code.put32(callIntoGuard - 4, code.guarded(0x10) - callIntoGuard);

    FakeStack stack(4);
    for (size_t page : {1, 2}) std::fill(stack.page(page), stack.page(page) + 1024, first);
    stack.page(0)[10] = first;
    stack.page(0)[11] = code.guarded(3);
    stack.page(0)[12] = callIntoGuard;
    stack.page(3)[7] = second;
    stack.protect(1, PAGE_READWRITE | PAGE_GUARD);
    stack.protect(2, PAGE_NOACCESS);

    TFaultraStackList list;
    WalkStack(list, 0, stack.first(), stack.last(), 7, true, true);
    EXPECT_TRUE(HasFrame(list, first - 5));
    EXPECT_TRUE(HasFrame(list, second - 5)) << "the walk goes on after the unreadable pages";
    EXPECT_FALSE(HasFrame(list, callIntoGuard - 5));
    EXPECT_TRUE(stack.guarded(1)) << "the stack's guard page was read";
    EXPECT_TRUE(code.guardIntact()) << "the code's guard page was read";
}

// Every slot looks like a return address: the list stops at 1025 entries.
TEST(DamagedStack, AListHoldsAtMost1025Entries) {
    const uint32_t first = FirstCallSite();
    FakeStack stack(4);
    std::fill(stack.page(0), stack.page(4), first);
    TFaultraStackList list;
    WalkStack(list, 0, stack.first(), stack.last(), 0, true, false);
    EXPECT_EQ(list.count(), 1025u);
    WalkStack(list, first - 5, stack.first(), stack.first() - 1, 0, true, false);
    EXPECT_EQ(list.count(), 1025u) << "a full list takes nothing more";
}

// At most 102400 bytes of a stack are scanned, whatever its end.
TEST(DamagedStack, ScanStopsAfter102400Bytes) {
    const uint32_t first = FirstCallSite(), second = SecondCallSite();
    FakeStack stack(26);
    const uint32_t start = stack.first();
    uint32_t* slots = stack.page(0);
    slots[102396 / 4] = first;   // the last slot of the first 102400 bytes
    slots[102400 / 4] = second;  // one slot beyond them
    const auto walked = [&](uint32_t from, uint32_t last) {
        TFaultraStackList list;
        WalkStack(list, 0, from, last, 0, true, false);
        return std::make_pair(HasFrame(list, first - 5), HasFrame(list, second - 5));
    };
    EXPECT_EQ(walked(start, start + 102399), std::make_pair(true, false)) << "exactly 102400 bytes";
    EXPECT_EQ(walked(start, start + 102403), std::make_pair(true, false)) << "4 bytes more lose the last slot";
    EXPECT_EQ(walked(start + 4, start + 102403), std::make_pair(true, true));
}

TEST(DamagedStack, StartAboveEndGivesTheFirstAddressOnly) {
    const uint32_t first = FirstCallSite();
    FakeStack stack(1);
    std::fill(stack.page(0), stack.page(1), first);
    TFaultraStackList list;
    WalkStack(list, first - 5, stack.last() - 3, stack.first(), 9, true, true);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[0].IsFirstAddress, 1);
    EXPECT_EQ(list[0].CodeAddress, first - 5);
    EXPECT_EQ(list[0].ThreadId, 9u);
}

// Without resolving (the internal error log's second try) a frame knows its
// module's instance and path only, in a record of its own.
TEST(DamagedStack, UnresolvedFramesNameTheirModuleOnly) {
    const uint32_t first = FirstCallSite();
    FakeStack stack(1);
    stack.page(0)[3] = first;
    TFaultraStackList list;
    WalkStack(list, 0, stack.first(), stack.last(), 0, false, false);
    ASSERT_TRUE(HasFrame(list, first - 5));
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    for (size_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list[i].Kind, kKindModule);
        EXPECT_EQ(list[i].LiveStack, 0);
        ASSERT_NE(list[i].Module, nullptr);
        EXPECT_EQ(list[i].Module->Instance, AddressOf(GetModuleHandleA(nullptr)));
        EXPECT_EQ(list[i].Module->FilePath, path);
        EXPECT_FALSE(list[i].Module->LineTable);
    }
}

}  // namespace
}  // namespace faultra
