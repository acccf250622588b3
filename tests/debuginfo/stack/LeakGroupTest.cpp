/*
 * Checks how AppendLeakGroup turns a group of leaked blocks into stack entries, using addresses of
 * four sorts: two routines of this program, a routine exported by kernel32, an address 0x10 into
 * kernel32's image, and a heap block outside any module. A last test checks the mask of kinds that
 * ShownKinds derives from the call-stack flags.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "crash/debuginfo/stack/LeakGroup.h"
#include "crash/debuginfo/stack/ShownKinds.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Different divisors keep the two bodies distinct, so they cannot be folded into one address.
__attribute__((noinline)) int AllocatedHere() { return static_cast<int>(GetTickCount() % 5); }
__attribute__((noinline)) int AllocatedThere() { return static_cast<int>(GetTickCount() % 7); }

class LeakGroups : public ::testing::Test {
protected:
    const uint32_t here = AddressOf(reinterpret_cast<const void*>(&AllocatedHere));
    const uint32_t there = AddressOf(reinterpret_cast<const void*>(&AllocatedThere));
    const uint32_t exported =
        AddressOf(reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount")));
    const uint32_t moduleOnly = AddressOf(GetModuleHandleA("kernel32.dll")) + 0x10;
    std::unique_ptr<int> block = std::make_unique<int>(0);
    const uint32_t noModule = AddressOf(block.get());
};

TEST_F(LeakGroups, KeepNamedFramesOfGroupsThatStartWithALine) {
    TFaultraStackList list;
    const std::string longName(80, 'T');
    // noModule and moduleOnly are dropped, which leaves here, exported (as a routine entry) and
    // there; the 80-character type name is cut to 64.
    AppendLeakGroup(list, {{here, noModule, exported, moduleOnly, there}, longName, 96, 3});
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list[0].CodeAddress, here);
    EXPECT_EQ(list[1].CodeAddress, exported);
    EXPECT_EQ(list[1].Kind, kKindRoutine);
    EXPECT_EQ(list[2].CodeAddress, there);
    for (size_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list[i].IsLeak, 1);
        // Only the group's first entry is marked as its first address.
        EXPECT_EQ(list[i].IsFirstAddress, i == 0 ? 1 : 0);
        EXPECT_EQ(list[i].LeakTypeName.str(), longName.substr(0, 64));
        EXPECT_EQ(list[i].LeakTotalSize, 96);
        EXPECT_EQ(list[i].LeakCount, 3);
        EXPECT_EQ(list[i].ThreadId, 0u);
        EXPECT_EQ(list[i].LiveStack, 1);
    }

    // Frames without a name go first; then the first that remains decides.
    AppendLeakGroup(list, {{moduleOnly, here}, "Data", 8, 1});
    // moduleOnly is dropped and here, a line, remains, so one entry is added; its flag stays 0
    // because here was not the group's first address.
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list[3].CodeAddress, here);
    EXPECT_EQ(list[3].IsFirstAddress, 0);
    // The first entry that remains is a routine, not a line, and the last group is left with
    // nothing, so neither adds an entry.
    AppendLeakGroup(list, {{exported, here}, "Data", 8, 1});
    AppendLeakGroup(list, {{noModule}, "Data", 8, 1});
    EXPECT_EQ(list.count(), 4u) << "groups that do not start with a line are left out";
}

TEST_F(LeakGroups, UseTheFirst35Addresses) {
    // Of the 40 addresses, only 35 become entries.
    LeakedBlocks blocks{std::vector<uint32_t>(40, here), "TVenda", 400, 40};
    TFaultraStackList list;
    AppendLeakGroup(list, blocks);
    EXPECT_EQ(list.count(), 35u);
}

TEST(ShownKinds, FollowTheStackWalkModes) {
    const struct {
        uint8_t flags;
        uint32_t kinds;
    } cases[] = {{0, 16}, {1 << StackWalkModeA, 16 | 4}, {1 << StackWalkModeB, 16 | 8},
                 {(1 << StackWalkModeA) | (1 << StackWalkModeB) | (1 << ListSystemThreads), 16 | 4 | 8}};
    // Kind 16 is always shown, mode A adds 4 and mode B adds 8; the system-threads flag changes
    // nothing.
    for (const auto& c : cases) {
        TFaultraModuleOptions options("");
        options.SetCallStackFlags(c.flags);
        EXPECT_EQ(ShownKinds(options), c.kinds) << int{c.flags};
    }
}

}  // namespace
}  // namespace faultra
