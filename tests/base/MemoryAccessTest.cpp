/*
 * Tests ReadableBytes and IsReadable against a three-page block with known protections. A run must
 * stop at the guard page or at reserved memory, and null gives zero or false. Probing must not use
 * up the guard page's protection.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/MemoryAccess.h"

namespace {

// Three pages: readable, guard page, reserved only. A read may run up to the
// first page that is not plain readable memory, never into it.
class MemoryAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = static_cast<char*>(VirtualAlloc(nullptr, 3 * kPage, MEM_RESERVE, PAGE_NOACCESS));
        ASSERT_NE(start_, nullptr);
        ASSERT_NE(VirtualAlloc(start_, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
        // A guard page loses its protection on the first access to it; the second test checks that
        // probing left the protection in place.
        ASSERT_NE(VirtualAlloc(start_ + kPage, kPage, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD), nullptr);
    }
    void TearDown() override { VirtualFree(start_, 0, MEM_RELEASE); }

    static constexpr size_t kPage = 4096;
    char* start_ = nullptr;
};

TEST_F(MemoryAccessTest, StopsAtTheFirstPageThatIsNotPlainReadable) {
    EXPECT_EQ(base::ReadableBytes(start_, kPage), kPage);
    // Starting six bytes before the guard page, only those six bytes count, although 100 were
    // asked for.
    EXPECT_EQ(base::ReadableBytes(start_ + kPage - 6, 100), 6u) << "the guard page ends the run";
    EXPECT_EQ(base::ReadableBytes(start_ + kPage, 1), 0u);
    EXPECT_EQ(base::ReadableBytes(start_ + 2 * kPage, 1), 0u) << "reserved, not committed";
    EXPECT_TRUE(base::IsReadable(start_, kPage));
    EXPECT_FALSE(base::IsReadable(start_ + kPage - 1, 2));
    EXPECT_FALSE(base::IsReadable(nullptr, 1));
    EXPECT_EQ(base::ReadableBytes(nullptr, 16), 0u);
}

TEST_F(MemoryAccessTest, AskingLeavesTheGuardPageArmed) {
    base::ReadableBytes(start_ + kPage - 1, 2);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(start_ + kPage, &info, sizeof info), 0u);
    EXPECT_TRUE(info.Protect & PAGE_GUARD);
}

}  // namespace
