#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/stack/CleanStackList.h"

namespace faultra {
namespace {

TFaultraModuleInfo ModuleAt(uint32_t instance) {
    TFaultraModuleInfo module;
    module.Instance = instance;
    return module;
}
TFaultraModuleInfo program = ModuleAt(0x400000), library = ModuleAt(0x10000000);

struct Frame {
    uint8_t kind;
    TFaultraModuleInfo* module;
    uint32_t address;
    const char* routine;
    int32_t linesIntoRoutine;
    uint32_t threadId = 1;
};

TFaultraStackList ListOf(const std::vector<Frame>& frames) {
    TFaultraStackList list;
    for (const Frame& frame : frames) {
        auto entry = std::make_unique<TFaultraStackEntry>();
        entry->Kind = frame.kind;
        entry->Module = frame.module;
        entry->CodeAddress = frame.address;
        entry->UnitFile.assign("Balcao.cpp");
        entry->Routine.assign(frame.routine);
        entry->LinesIntoRoutine = frame.linesIntoRoutine;
        entry->ThreadId = frame.threadId;
        entry->LiveStack = 1;
        list.append(std::move(entry));
    }
    return list;
}

std::vector<uint8_t> KindsAfterCleaning(const std::vector<Frame>& frames, size_t firstIndex = 0) {
    TFaultraStackList list = ListOf(frames);
    CleanStackList(list, firstIndex);
    std::vector<uint8_t> kinds;
    for (size_t i = 0; i < list.count(); ++i) kinds.push_back(list[i].Kind);
    return kinds;
}

// A call site found again within the next two named frames of its module is
// kept only at its later place; frames of other modules and unnamed ones do
// not count.
TEST(CleanStackList, RepeatedCallSitesStayAtTheirLaterPlace) {
    const struct {
        std::vector<Frame> frames;
        std::vector<uint8_t> kinds;
    } cases[] = {
        {{{4, &program, 0x10, "A", 3}, {4, &program, 0x20, "B", 3}, {4, &program, 0x10, "A", 3}}, {0, 4, 4}},
        {{{4, &program, 0x10, "A", 3}, {4, &program, 0x20, "B", 3}, {4, &program, 0x30, "C", 3},
          {4, &program, 0x10, "A", 3}},
         {4, 4, 4, 4}},
        {{{3, &program, 0x10, "A", 0}, {4, &library, 0x20, "X", 3}, {1, &program, 0x50, "", 0},
          {2, &program, 0x30, "C", 0}, {4, &program, 0x10, "A", 3}},
         {0, 4, 1, 2, 4}},
        {{{4, &program, 0x10, "A", 3}, {4, &library, 0x10, "A", 3}}, {4, 4}},
        {{{1, &program, 0x10, "", 0}, {1, &program, 0x10, "", 0}}, {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(KindsAfterCleaning(c.frames), c.kinds);
}

// Between a called routine's entry frame and the frame inside that routine,
// the stack holds only what earlier calls left: those frames are hidden.
TEST(CleanStackList, FramesLeftByEarlierCallsAreHidden) {
    std::vector<Frame> frames = {
        {4, &program, 0x100, "Leaf", 2},    {4, &program, 0x200, "Caller", 4},  {4, &program, 0x300, "Inner", 1},
        {4, &program, 0x210, "Caller", 5},  {4, &program, 0x400, "Stale", 3},   {4, &program, 0x500, "Older", 2},
        {2, &program, 0x600, "Export", 0},  {4, &program, 0x1F0, "Caller", 0},  {4, &program, 0x700, "Top", 9},
    };
    EXPECT_EQ(KindsAfterCleaning(frames), (std::vector<uint8_t>{4, 4, 4, 4, 0, 0, 0, 4, 4}));

    // An entry frame with no frame inside its routine hides nothing.
    frames[3].routine = "Other";
    frames[1].routine = "Other";
    EXPECT_EQ(KindsAfterCleaning(frames), (std::vector<uint8_t>{4, 4, 4, 4, 4, 4, 2, 4, 4}));
}

// The clean-up keeps to the entries of its own walk: another thread's
// frames before them are neither compared nor hidden.
TEST(CleanStackList, OnlyTheWalksOwnEntries) {
    const std::vector<Frame> frames = {
        {4, &program, 0x210, "Caller", 5, 2}, {4, &program, 0x10, "A", 3, 2},
        {4, &program, 0x10, "A", 3, 3},       {4, &program, 0x400, "Stale", 3, 3}, {4, &program, 0x1F0, "Caller", 0, 3},
    };
    EXPECT_EQ(KindsAfterCleaning(frames, 2), (std::vector<uint8_t>{4, 4, 4, 4, 4}));
}

}  // namespace
}  // namespace faultra
