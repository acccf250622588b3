#include "crash/leaks/LeakReport.h"

#include <cxxabi.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/stack/CallSite.h"
#include "crash/leaks/LiveBlockList.h"
#include "crash/leaks/TrackingAllocator.h"

namespace faultra {
namespace {

constexpr int kMostLeaksReported = 1025;
constexpr const char* kDataTypeName = "Data";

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
    if (block->UserSize < static_cast<int32_t>(sizeof(void*))) return kDataTypeName;
    const void* const* table = *reinterpret_cast<const void* const* const*>(user);
    if (!base::IsReadable(table - 1, sizeof(void*))) return kDataTypeName;
    // A type record is its own table pointer followed by its name.
    const auto* type = static_cast<const char* const*>(table[-1]);
    if (!base::IsReadable(type, 2 * sizeof(void*))) return kDataTypeName;
    const char* name = type[1];
    if (!PrintableText(name)) return kDataTypeName;
    int status = -1;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !readable) return kDataTypeName;
    std::string text = readable;
    std::free(readable);
    return text;
}

// Blocks of one place and one size become one leak, taken while the list
// is locked (the runtime may release blocks of the list while it reports).
// The headers keep their sizes and marks: a leaked block may still be
// released by the C++ runtime's clean-up afterwards.
std::vector<LeakedBlocks> GroupLeaks(TrackedBlockHeader* head) {
    std::vector<LeakedBlocks> groups;
    for (TrackedBlockHeader* block = head; block; block = block->NextBlock) {
        if (!Counted(block)) continue;
        LeakedBlocks group;
        group.totalSize = block->UserSize;
        group.count = 1;
        for (TrackedBlockHeader* later = block->NextBlock; later; later = later->NextBlock) {
            if (!Counted(later) || later->StackWords[0] != block->StackWords[0] || later->UserSize != block->UserSize)
                continue;
            later->State = UseState::Dropped;
            group.totalSize += later->UserSize;
            ++group.count;
        }
        if (block->StackWords[0] == 0) continue;
        group.allocationAddresses.assign(block->StackWords, block->StackWords + kStackWords);
        group.typeName = TypeNameOf(block);
        groups.push_back(std::move(group));
    }
    return groups;
}

void HandleAnyLeak(const std::vector<LeakedBlocks>& groups) {
    bool ready = false;
    for (const LeakedBlocks& group : groups) {
        if (!ready) {
            try {
                ready = handOver.reset && handOver.reset();
            } catch (...) {
            }
            if (!ready) continue;
        }
        try {
            handOver.addLeak(group);
        } catch (...) {
        }
    }
    if (ready && handOver.showLeaks) handOver.showLeaks();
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

void ReportLeaks() {
    SetTrackingActive(false);
    struct Finish {
        ~Finish() {
            if (handOver.finished) handOver.finished();
        }
    } finish;
    LiveBlockList& list = LiveBlocks();
    if (!list.head()) return;
    std::vector<LeakedBlocks> groups;
    {
        LiveBlockList::Hold hold(list);
        TrackedBlockHeader* head = list.head();
        RunSection("RemoveExtraLeaks", [&] { DropBeyondTheMost(head); });
        RunSection("PurgeCallStacks", [&] { PurgeCallStacks(head); });
        RunSection("CountAllLeaks", [&] { groups = GroupLeaks(head); });
    }
    RunSection("HandleAnyLeak", [&] { HandleAnyLeak(groups); });
}

}  // namespace faultra
