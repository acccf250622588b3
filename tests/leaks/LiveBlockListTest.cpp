/*
 * Checks that the live block list can say whether one of its headers starts on the same 4096-byte
 * page as a given address, while headers are linked, unlinked and cleared. Two headers start on
 * the first page of a committed three-page region, the second running over its end, and one starts
 * on the second page. So the third page never counts, and a page stops counting only when the last
 * header starting on it is unlinked.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "crash/leaks/LiveBlockList.h"

using namespace faultra;

namespace {

// What lets a release read the bytes before a pointer without asking the
// system: a page counts while a header of the list starts on it.
TEST(LiveBlockList, KnowsThePagesOnWhichItsHeadersStart) {
    constexpr size_t kPage = 4096;
    auto* region = static_cast<char*>(VirtualAlloc(nullptr, 3 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(region, nullptr);
    auto* first = reinterpret_cast<TrackedBlockHeader*>(region + 16);
    auto* second = reinterpret_cast<TrackedBlockHeader*>(region + kPage - 100);  // reaches into the next page
    auto* third = reinterpret_cast<TrackedBlockHeader*>(region + kPage + 400);
    const char* pages[] = {region, region + kPage, region + 2 * kPage};
    const auto held = [&](LiveBlockList& list) {
        std::vector<bool> answers;
        // Asking at page + 1 shows that any address inside a page counts, not only its first byte.
        for (const char* page : pages) answers.push_back(list.holdsHeaderStartingOnPageOf(page + 1));
        return answers;
    };

    LiveBlockList list;
    LiveBlockList::Hold hold(list);
    EXPECT_EQ(held(list), std::vector<bool>({false, false, false}));
    list.linkAtTail(first);
    list.linkAtTail(second);
    list.linkAtTail(third);
    EXPECT_EQ(list.head(), first);
    EXPECT_EQ(held(list), std::vector<bool>({true, true, false}));
    list.unlink(first);
    EXPECT_EQ(held(list), std::vector<bool>({true, true, false})) << "the second header still starts there";
    list.unlink(second);
    EXPECT_EQ(held(list), std::vector<bool>({false, true, false}));
    // After the first two are unlinked the third becomes the head.
    EXPECT_EQ(list.head(), third);
    list.clear();
    EXPECT_EQ(held(list), std::vector<bool>({false, false, false}));
    EXPECT_EQ(list.head(), nullptr);
    VirtualFree(region, 0, MEM_RELEASE);
}

}  // namespace
