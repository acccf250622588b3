#include <gtest/gtest.h>

#include "crash/hook/HookingLayer.h"

// Outside an anonymous namespace: a class the compiler cannot see every
// derivation of is called through its table, as the program's classes are.
class Speaker {
public:
    virtual int word() const;
};

int Speaker::word() const { return 1; }

namespace {

int __thiscall Replacement(const Speaker*) { return 2; }

int WordOf(const Speaker* speaker) {
    const Speaker* volatile opaque = speaker;
    return opaque->word();
}

void** VtableOf(const Speaker& speaker) { return *reinterpret_cast<void** const*>(&speaker); }

constexpr int kWordSlot = 0;

TEST(VirtualSlots, ReplacingTwiceReturnsTheTrueMethodAndOneRestorePutsItBack) {
    faultra::HookingLayer::Init();
    Speaker speaker;
    void** vtable = VtableOf(speaker);
    void* original = vtable[kWordSlot];
    EXPECT_EQ(WordOf(&speaker), 1);

    EXPECT_EQ(faultra::ReplaceVirtualSlot(vtable, kWordSlot, reinterpret_cast<void*>(&Replacement)), original);
    EXPECT_EQ(WordOf(&speaker), 2);
    EXPECT_EQ(faultra::ReplaceVirtualSlot(vtable, kWordSlot, reinterpret_cast<void*>(&Replacement)), original);
    EXPECT_EQ(faultra::HookingLayer::Current()->methods.entries().size(), 1u);

    EXPECT_TRUE(faultra::RestoreVirtualSlot(vtable, kWordSlot));
    EXPECT_EQ(vtable[kWordSlot], original);
    EXPECT_EQ(WordOf(&speaker), 1);
    EXPECT_FALSE(faultra::RestoreVirtualSlot(vtable, kWordSlot));

    // Shut-down restores what is still replaced; without the list nothing is done.
    faultra::ReplaceVirtualSlot(vtable, kWordSlot, reinterpret_cast<void*>(&Replacement));
    faultra::HookingLayer::Done();
    EXPECT_EQ(vtable[kWordSlot], original);
    EXPECT_EQ(faultra::ReplaceVirtualSlot(vtable, kWordSlot, reinterpret_cast<void*>(&Replacement)), nullptr);
    EXPECT_FALSE(faultra::RestoreVirtualSlot(vtable, kWordSlot));
    EXPECT_EQ(WordOf(&speaker), 1);
}

}  // namespace
