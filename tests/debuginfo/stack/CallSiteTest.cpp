#include <gtest/gtest.h>

#include <vector>

#include "GuardedCode.h"
#include "crash/debuginfo/stack/CallSite.h"
#include "crash/debuginfo/stack/ImportThunk.h"

namespace faultra {
namespace {

std::vector<uint32_t> FramesBehind(uint32_t returnAddress) {
    const CallFrames frames = CallFramesBehind(returnAddress);
    return std::vector<uint32_t>(frames.addresses, frames.addresses + frames.count);
}

std::vector<uint8_t> Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What stands behind a value taken for a return address, pattern by pattern;
// no test reads the guard page.
class CallSites : public ::testing::Test {
protected:
    void SetUp() override {
        code.put(routine, {0x55, 0x8B, 0xEC, 0x5D, 0xC3});
        code.put(callingRoutine, {0xE8, 0, 0, 0, 0, 0xC3});
        code.put(thunk, Join({0xFF, 0x25}, Le32(thunkSlot)));
        code.put32(thunkSlot, routine);
        code.put(guardedThunk, Join({0xFF, 0x25}, Le32(code.guarded(0x10))));
        code.put32(pointer, routine);
    }
    void TearDown() override { EXPECT_TRUE(code.guardIntact()) << "something read the guard page"; }

    // A CALL rel32 to `target` ending right before the returned address.
    uint32_t directCall(uint32_t target) {
        const uint32_t r = code.endingBefore({0xE8, 0, 0, 0, 0});
        code.put32(r - 4, target - r);
        return r;
    }

    testing::GuardedCode code;
    const uint32_t routine = code.readable(0x800), callingRoutine = code.readable(0x810);
    const uint32_t thunk = code.readable(0x820), thunkSlot = code.readable(0x830);
    const uint32_t guardedThunk = code.readable(0x840), pointer = code.readable(0x850);
};

TEST_F(CallSites, DirectCallsAddTheCalledRoutineFirst) {
    uint32_t r = directCall(routine);
    EXPECT_EQ(FramesBehind(r), (std::vector<uint32_t>{routine, r - 5}));
    r = directCall(thunk);
    EXPECT_EQ(FramesBehind(r), (std::vector<uint32_t>{routine, r - 5})) << "through the import thunk";
    r = directCall(callingRoutine);
    EXPECT_EQ(FramesBehind(r), (std::vector<uint32_t>{r - 5})) << "a target that starts with a call";
    r = directCall(guardedThunk);
    EXPECT_EQ(FramesBehind(r), (std::vector<uint32_t>{guardedThunk, r - 5})) << "a thunk whose slot is unreadable";
    EXPECT_EQ(SkipImportThunk(guardedThunk), guardedThunk);
    EXPECT_EQ(SkipImportThunk(thunk), routine);
    EXPECT_EQ(FramesBehind(directCall(code.guarded(0x10))), std::vector<uint32_t>{}) << "an unreadable target";
}

TEST_F(CallSites, IndirectCallsByPattern) {
    const struct {
        std::vector<uint8_t> bytes;
        int frameBack;  // the call site's distance before the return address; 0: no frame
    } cases[] = {
        {{0xFF, 0xD3}, 2},                                   // call ebx
        {{0xFF, 0x16}, 2},                                   // call [esi]
        {{0xFF, 0x15}, 0},                                   // [disp32], not a register
        {{0xFF, 0x14}, 0},                                   // a SIB byte would follow
        {{0x8B, 0x45, 0x08, 0xFF, 0x50, 0x04}, 3},           // mov eax,[ebp+8]; call [eax+4]
        {{0x8B, 0x40, 0xFF, 0x50, 0x04}, 3},                 // mov eax,[eax]; call [eax+4]
        {{0x90, 0x90, 0x90, 0xFF, 0x50, 0x04}, 0},           // no MOV loaded the register
        {{0xFF, 0x90, 0x00, 0x40, 0x00, 0x00}, 6},           // call [eax+0x4000]
        {{0xFF, 0x90, 0x01, 0x40, 0x00, 0x00}, 0},           // call [eax+0x4001]
        {{0xFF, 0x90, 0x00, 0xC0, 0xFF, 0xFF}, 6},           // call [eax-0x4000]
        {{0xFF, 0x90, 0xFF, 0xBF, 0xFF, 0xFF}, 0},           // call [eax-0x4001]
        {{0xFF, 0x14, 0x24}, 3},                             // call [esp]
        {{0xFF, 0x54, 0x24, 0x08}, 4},                       // call [esp+8]
        {{0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, 7},     // call [esp+0x100]
        {Join({0xFF, 0x15}, Le32(pointer)), 6},              // call [pointer]
        {Join({0xFF, 0x15}, Le32(code.guarded(0x20))), 0},   // a pointer in unreadable memory
        {{0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90}, 0},
    };
    for (const auto& c : cases) {
        const uint32_t r = code.endingBefore(c.bytes);
        const auto expected = c.frameBack ? std::vector<uint32_t>{r - c.frameBack} : std::vector<uint32_t>{};
        EXPECT_EQ(FramesBehind(r), expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST_F(CallSites, NothingBehindUnreadableBytes) {
    EXPECT_EQ(FramesBehind(code.guarded(3)), std::vector<uint32_t>{}) << "its seven bytes reach the guard page";
    EXPECT_EQ(FramesBehind(code.guarded(0x100)), std::vector<uint32_t>{});
    EXPECT_EQ(FramesBehind(6), std::vector<uint32_t>{});
    EXPECT_EQ(FramesBehind(0), std::vector<uint32_t>{});
}

}  // namespace
}  // namespace faultra
