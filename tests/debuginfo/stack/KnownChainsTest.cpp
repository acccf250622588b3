#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "KnownChains.h"
#include "LineEntryDump.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "rtl/Thread.h"

namespace faultra {
namespace {

// The walks the probe made, one per chain, in the order the chains ran.
std::vector<std::unique_ptr<TFaultraStackList>> walks;

// The known point at the end of every chain: a walk of this thread's stack.
void WalkHere() {
    auto list = std::make_unique<TFaultraStackList>();
    WalkCurrentThread(*list, GetCurrentThreadId(), true);
    walks.push_back(std::move(list));
}

constexpr const char* kVariants[] = {"O0Fp", "O0NoFp", "O2Fp", "O2NoFp"};

// Direct calls: a call through a pointer in memory counts only after a MOV
// that loaded the pointer, which the compiler need not emit.
__attribute__((noinline)) void RunEveryVariant() {
    chains::RunChainsO0Fp(WalkHere);
    chains::RunChainsO0NoFp(WalkHere);
    chains::RunChainsO2Fp(WalkHere);
    chains::RunChainsO2NoFp(WalkHere);
}

struct Frame {
    std::string ownerClass, routine;
};

// The chains of one variant, innermost routine first.
std::vector<std::vector<Frame>> ExpectedChains(const std::string& s) {
    const Frame runner{"", "RunChains" + s};
    return {{{"", "PlainLeaf" + s}, {"", "PlainMiddle" + s}, {"", "PlainTop" + s}, runner},
            {{"Counter" + s, "leaf"}, {"Counter" + s, "middle"}, {"Counter" + s, "top"}, runner},
            {{"", "RunLambda" + s + "::<lambda>"}, {"", "RunLambda" + s}, runner},
            {{"", "ColdCallee" + s}, {"", "WithColdPart" + s}, {"", "ColdTop" + s}, runner}};
}

std::string Describe(const TFaultraStackList& list) {
    std::string text;
    for (size_t i = 0; i < list.count(); ++i) {
        const TFaultraStackEntry& e = list[i];
        char line[600];
        std::snprintf(line, sizeof line, "  %zu kind %u %08X %s %s.%s:%d[%d]\n", i, e.Kind, e.CodeAddress,
                      e.UnitFile.str().c_str(), e.OwnerClass.str().c_str(), e.Routine.str().c_str(), e.SourceLine,
                      e.LinesIntoRoutine);
        text += line;
    }
    return text;
}

// The chain's routines appear among the shown frames (kind 4) in their
// order, from the walk's own frame down to the test that ran them.
void ExpectChain(const TFaultraStackList& list, const std::vector<Frame>& chain, DWORD threadId) {
    std::vector<Frame> expected = {{"", "WalkHere"}};
    expected.insert(expected.end(), chain.begin(), chain.end());
    expected.push_back({"", "RunEveryVariant"});
    size_t next = 0;
    for (size_t i = 0; i < list.count() && next < expected.size(); ++i) {
        const TFaultraStackEntry& entry = list[i];
        EXPECT_EQ(entry.ThreadId, threadId);
        EXPECT_EQ(entry.LiveStack, 1);
        if (entry.Kind != kKindLine) continue;
        if (entry.OwnerClass.str() == expected[next].ownerClass && entry.Routine.str() == expected[next].routine)
            ++next;
    }
    EXPECT_EQ(next, expected.size()) << "missing " << expected[std::min(next, expected.size() - 1)].ownerClass << "."
                                     << expected[std::min(next, expected.size() - 1)].routine << " in\n"
                                     << Describe(list);
}

void CheckWalks(DWORD threadId) {
    ASSERT_EQ(walks.size(), std::size(kVariants) * 4);
    testing::LineEntryDump dump;
    size_t walk = 0;
    for (const char* variant : kVariants)
        for (const auto& chain : ExpectedChains(variant)) {
            ExpectChain(*walks[walk], chain, threadId);
            dump.add(*walks[walk++]);
        }
    EXPECT_GT(dump.count(), walks.size() * 4);
    walks.clear();
}

TEST(KnownChains, MainThread) {
    RunEveryVariant();
    CheckWalks(GetCurrentThreadId());
}

class ChainThread : public rtl::Thread {
public:
    void Execute() override { RunEveryVariant(); }
};

TEST(KnownChains, LibraryThread) {
    std::unique_ptr<ChainThread> thread(rtl::Thread::startNew<ChainThread>());
    thread->waitFor();
    CheckWalks(thread->threadId());
}

DWORD WINAPI PlainChainThread(LPVOID) {
    RunEveryVariant();
    return 0;
}

TEST(KnownChains, PlainThread) {
    DWORD threadId = 0;
    const HANDLE thread = CreateThread(nullptr, 0, PlainChainThread, nullptr, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CheckWalks(threadId);
}

}  // namespace
}  // namespace faultra
