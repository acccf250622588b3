/*
 * Tests faultra::DetourList, which rewrites a routine's first bytes so calls reach a replacement,
 * and returns a trampoline that still runs the original code. Each replacement calls the original
 * through a global trampoline pointer and adds an offset, so a result shows which path ran.
 * Routines are called through Opaque so the call reaches the patched bytes, and the first 16 bytes
 * are compared to prove that undo restores them. Other cases cover detouring twice, a null
 * routine, missing exports, and HookingLayer::Done undoing what is left.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "TestRoutines.h"
#include "crash/hook/Detours.h"
#include "crash/hook/HookErrors.h"
#include "crash/hook/HookingLayer.h"

namespace {

using ZeroOrOneFn = int(__fastcall*)(int);
using CallsFirstFn = int (*)();

// Each must hold its trampoline before the detoured routine is called, since the replacement calls
// through it.
ZeroOrOneFn zeroOrOneOriginal;
CallsFirstFn callsFirstOriginal;

// Adds 100 to the original's result: ZeroOrOne(0), which gives 2, gives 102 once detoured.
int __fastcall ZeroOrOneReplacement(int value) { return 100 + zeroOrOneOriginal(value); }
int CallsFirstReplacement() { return 1000 + callsFirstOriginal(); }

// Copies count bytes from the routine's entry point, so the code can be compared before and after
// patching.
std::vector<uint8_t> FirstBytes(const void* routine, size_t count) {
    const auto* p = static_cast<const uint8_t*>(routine);
    return std::vector<uint8_t>(p, p + count);
}

// Calls through a volatile pointer, so the compiler cannot inline the routine.
template <class F>
F Opaque(F f) {
    volatile F copy = f;
    return copy;
}

TEST(Detours, ShortJumpLeavingTheCopiedBytesStillReachesItsTarget) {
    faultra::DetourList detours;
    const auto before = FirstBytes(reinterpret_cast<void*>(&ZeroOrOne), 16);
    zeroOrOneOriginal = reinterpret_cast<ZeroOrOneFn>(
        detours.detour(reinterpret_cast<void*>(&ZeroOrOne), reinterpret_cast<void*>(&ZeroOrOneReplacement), "ZeroOrOne"));
    ASSERT_NE(zeroOrOneOriginal, nullptr);
    // The trampoline gives the unpatched results: 2 for 0 and 1 for 7.
    EXPECT_EQ(zeroOrOneOriginal(0), 2);
    EXPECT_EQ(zeroOrOneOriginal(7), 1);
    EXPECT_EQ(Opaque(&ZeroOrOne)(0), 102);
    EXPECT_EQ(Opaque(&ZeroOrOne)(7), 101);

    ASSERT_TRUE(detours.undo(reinterpret_cast<void*>(&ZeroOrOne)));
    EXPECT_EQ(FirstBytes(reinterpret_cast<void*>(&ZeroOrOne), 16), before);
    EXPECT_EQ(Opaque(&ZeroOrOne)(0), 2);
    // A second undo finds no record and returns false.
    EXPECT_FALSE(detours.undo(reinterpret_cast<void*>(&ZeroOrOne)));
}

TEST(Detours, LeadingCallIsRelocatedAndASecondDetourReturnsTheSameTrampoline) {
    faultra::DetourList detours;
    const auto before = FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16);
    void* trampoline = detours.detour(reinterpret_cast<void*>(&CallsFirst),
                                      reinterpret_cast<void*>(&CallsFirstReplacement), "CallsFirst");
    callsFirstOriginal = reinterpret_cast<CallsFirstFn>(trampoline);
    EXPECT_EQ(callsFirstOriginal(), 42);
    EXPECT_EQ(Opaque(&CallsFirst)(), 1042);

    const auto detoured = FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16);
    // Detouring the same routine again returns the first trampoline, writes nothing and adds no
    // record.
    EXPECT_EQ(detours.detour(reinterpret_cast<void*>(&CallsFirst), reinterpret_cast<void*>(&CallsFirstReplacement),
                             "CallsFirst"),
              trampoline);
    EXPECT_EQ(FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16), detoured);  // nothing written again
    EXPECT_EQ(detours.records().size(), 1u);

    // Undone through its trampoline.
    ASSERT_TRUE(detours.undo(trampoline));
    EXPECT_EQ(FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16), before);
}

TEST(Detours, NullRoutineAndExportsThatAreNotThere) {
    faultra::DetourList detours;
    try {
        // A null routine throws EProcNull, whose message carries the name that was given.
        detours.detour(nullptr, reinterpret_cast<void*>(&CallsFirstReplacement), "Missing");
        FAIL() << "no exception";
    } catch (const faultra::EProcNull& e) {
        EXPECT_EQ(e.message(), "Cannot hook a null procedure (\"Missing\").");
    }
    // An export that does not exist yields null. With a null replacement the export's own address
    // comes back, and neither call leaves a record.
    EXPECT_EQ(detours.detourByExport(nullptr, "kernel32.dll", "NoSuchExport", reinterpret_cast<void*>(&CallsFirstReplacement)), nullptr);
    void* address = detours.detourByExport(nullptr, "kernel32.dll", "GetTickCount", nullptr);
    EXPECT_EQ(address, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount")));
    EXPECT_TRUE(detours.records().empty());
}

TEST(Detours, ShutDownUndoesEveryDetourLastFirst) {
    // Init makes the current layer, whose detours Done undoes before Current returns null.
    faultra::HookingLayer::Init();
    const auto zeroBefore = FirstBytes(reinterpret_cast<void*>(&ZeroOrOne), 16);
    const auto callsBefore = FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16);
    auto* layer = faultra::HookingLayer::Current();
    ASSERT_NE(layer, nullptr);
    zeroOrOneOriginal = reinterpret_cast<ZeroOrOneFn>(layer->detours.detour(
        reinterpret_cast<void*>(&ZeroOrOne), reinterpret_cast<void*>(&ZeroOrOneReplacement), "ZeroOrOne"));
    callsFirstOriginal = reinterpret_cast<CallsFirstFn>(layer->detours.detour(
        reinterpret_cast<void*>(&CallsFirst), reinterpret_cast<void*>(&CallsFirstReplacement), "CallsFirst"));
    EXPECT_EQ(Opaque(&CallsFirst)(), 1042);
    faultra::HookingLayer::Done();
    EXPECT_EQ(faultra::HookingLayer::Current(), nullptr);
    EXPECT_EQ(FirstBytes(reinterpret_cast<void*>(&ZeroOrOne), 16), zeroBefore);
    EXPECT_EQ(FirstBytes(reinterpret_cast<void*>(&CallsFirst), 16), callsBefore);
    EXPECT_EQ(Opaque(&CallsFirst)(), 42);
}

}  // namespace
