#include "crash/leaks/LeakReport.h"

#include <cxxabi.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/stack/CallSite.h"
#include "crash/leaks/LeakSons.h"
#include "crash/leaks/LiveBlockList.h"
#include "crash/leaks/StaticHeldBlocks.h"
#include "crash/leaks/TrackingAllocator.h"

namespace faultra {
namespace {

constexpr int kMostLeaksReported = 1025;

LeakReportHandOver handOver;

bool Counted(const TrackedBlockHeader* block) { return block->State != UseState::Dropped; }

// Each word that returns behind a call becomes that call's address; the
// others go, and the call sites close up at the front.
void KeepCallSites(uint32_t (&words)[kStackWords]) {
    size_t kept = 0;
    for (uint32_t word : words) {
        const CallFrames frames = CallFramesBehind(word);
        if (frames.count > 0) words[kept++] = frames.addresses[frames.count - 1];
    }
    for (; kept < kStackWords; ++kept) words[kept] = 0;
}

void PurgeCallStacks(TrackedBlockHeader* head) {
    for (TrackedBlockHeader* block = head; block; block = block->NextBlock) {
        KeepCallSites(block->StackWords);
        KeepCallSites(block->FrameReturns);
        if (block->StackWords[0] == 0) std::memcpy(block->StackWords, block->FrameReturns, sizeof block->StackWords);
    }
}

void DropBeyondTheMost(TrackedBlockHeader* head) {
    int counted = 0;
    for (TrackedBlockHeader* block = head; block; block = block->NextBlock)
        if (Counted(block) && ++counted > kMostLeaksReported) block->State = UseState::Dropped;
}

// Readable up to its end, printable, and not too long for a type's name.
bool PrintableText(const char* text) {
    constexpr size_t kLongestName = 1024;
    for (size_t i = 0; i < kLongestName; ++i) {
        if (!base::IsReadable(text + i, 1)) return false;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return i > 0;
        if (c < 0x20 || c >= 0x7F) return false;
    }
    return false;
}

// A block that starts with a pointer to a virtual table whose type record
// names a class is an object of that class; anything else is data.
std::string TypeNameOf(const TrackedBlockHeader* block) {
    const auto* user = static_cast<const char*>(UserDataOf(const_cast<TrackedBlockHeader*>(block)));
    if (block->UserSize < static_cast<int32_t>(sizeof(void*))) return kDataLeakType;
    const void* const* table = *reinterpret_cast<const void* const* const*>(user);
    if (!base::IsReadable(table - 1, sizeof(void*))) return kDataLeakType;
    // A type record is its own table pointer followed by its name.
    const auto* type = static_cast<const char* const*>(table[-1]);
    if (!base::IsReadable(type, 2 * sizeof(void*))) return kDataLeakType;
    const char* name = type[1];
    if (!PrintableText(name)) return kDataLeakType;
    int status = -1;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !readable) return kDataLeakType;
    std::string text = readable;
    std::free(readable);
    return text;
}

// Each leaked block as a leak of its own, taken while the list is locked
// (the runtime may release blocks of the list while it reports). The
// headers keep their sizes and marks: a leaked block may still be released
// by the C++ runtime's clean-up afterwards. A block without a call site
// could not be shown.
std::vector<LeakedBlocks> CollectLeaks(TrackedBlockHeader* head) {
    std::vector<LeakedBlocks> leaks;
    for (TrackedBlockHeader* block = head; block; block = block->NextBlock) {
        if (!Counted(block) || block->StackWords[0] == 0) continue;
        LeakedBlocks leak;
        leak.totalSize = block->UserSize;
        leak.count = 1;
        leak.allocationAddresses.assign(block->StackWords, block->StackWords + kStackWords);
        leak.typeName = TypeNameOf(block);
        leaks.push_back(std::move(leak));
    }
    return leaks;
}

// Leaks of one place and one size become one, in the order of their first.
std::vector<LeakedBlocks> CountAllLeaks(std::vector<LeakedBlocks> leaks) {
    std::vector<LeakedBlocks> groups;
    std::vector<int32_t> sizes;  // of each group's leaks
    for (LeakedBlocks& leak : leaks) {
        size_t group = 0;
        while (group < groups.size() &&
               !(sizes[group] == leak.totalSize && groups[group].allocationAddresses[0] == leak.allocationAddresses[0]))
            ++group;
        if (group == groups.size()) {
            sizes.push_back(leak.totalSize);
            groups.push_back(std::move(leak));
            continue;
        }
        groups[group].totalSize += leak.totalSize;
        groups[group].count += leak.count;
    }
    return groups;
}

// The runtime has shut down by now: the first reset that works makes it
// able to report, and a leak met while it fails goes unreported.
bool ResetForReport(std::vector<LeakedBlocks>& leaks) {
    while (!leaks.empty()) {
        try {
            if (handOver.reset && handOver.reset()) return true;
        } catch (...) {
        }
        leaks.erase(leaks.begin());
    }
    return false;
}

void ShowSectionFault(const char* section) {
    const std::string text = std::string("Error in QLeaks \"") + section + "\" section.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

template <class Section>
void RunSection(const char* name, Section section) {
    try {
        section();
    } catch (...) {
        ShowSectionFault(name);
    }
}

}  // namespace

void SetLeakReportHandOver(const LeakReportHandOver& newHandOver) { handOver = newHandOver; }

void ReportLeaks(HMODULE module) {
    SetTrackingActive(false);
    struct Finish {
        ~Finish() {
            if (handOver.finished) handOver.finished();
        }
    } finish;
    LiveBlockList& list = LiveBlocks();
    if (!list.head()) return;
    std::vector<LeakedBlocks> leaks;
    {
        LiveBlockList::Hold hold(list);
        TrackedBlockHeader* head = list.head();
        if (LeakFlags() & kDropHarmlessLeaks)
            RunSection("PurgeInvalidLeaks", [&] { DropBlocksHeldByStatics(head, module); });
        RunSection("RemoveExtraLeaks", [&] { DropBeyondTheMost(head); });
        RunSection("PurgeCallStacks", [&] { PurgeCallStacks(head); });
        RunSection("CollectLeaks", [&] { leaks = CollectLeaks(head); });
    }
    if (!ResetForReport(leaks)) return;
    // Folding looks code addresses up, which needs the runtime back; it
    // comes before the counting, so that each object gets its own blocks.
    if (LeakFlags() & kFoldSonsIntoObjects) RunSection("RemoveLeaksSons", [&] { FoldSons(leaks); });
    std::vector<LeakedBlocks> groups;
    RunSection("CountAllLeaks", [&] { groups = CountAllLeaks(std::move(leaks)); });
    RunSection("HandleAnyLeak", [&] {
        for (const LeakedBlocks& group : groups) {
            try {
                handOver.addLeak(group);
            } catch (...) {
            }
        }
        if (handOver.showLeaks) handOver.showLeaks();
    });
}

}  // namespace faultra
