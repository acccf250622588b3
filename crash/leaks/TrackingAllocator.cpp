#include "crash/leaks/TrackingAllocator.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "base/MemoryAccess.h"
#include "crash/leaks/LiveBlockList.h"

namespace faultra {
namespace {

rtl::MemoryManager previous{};
volatile bool trackingActive = false;
uint8_t flags = 0;
MisuseHandOver misuse;

enum class Misuse { None, Overrun, SecondRelease };

// Word by word, never as the string copy the compiler would make of the
// loop: the header's words are not aligned, which the processor's string
// copy takes several times longer for (most of the tracker's cost).
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void CopyStackWords(uint32_t* to, const uint32_t* from,
                                                                                  size_t words) {
    size_t i = 0;
    for (; i < words; ++i) to[i] = from[i];
    for (; i < kStackWords; ++i) to[i] = 0;
}

// The stack of the code that asked for the memory, and the return addresses
// along its saved frame pointers (which stop where the chain stops rising
// or leaves the stack).
void Record(TrackedBlockHeader* block, size_t wholeSize, void* const* caller) {
    block->State = UseState::InUse;
    block->Kind = BlockKind::Data;
    block->UserSize = static_cast<int32_t>(wholeSize - kBlockOverhead);
    const uintptr_t stackBase = base::CurrentStackBounds().base;
    const uintptr_t from = reinterpret_cast<uintptr_t>(caller);
    const size_t available = from < stackBase ? stackBase - from : 0;
    const size_t words = available / sizeof(uint32_t) < kStackWords ? available / sizeof(uint32_t) : kStackWords;
    CopyStackWords(block->StackWords, reinterpret_cast<const uint32_t*>(caller), words);
    const auto* frame = reinterpret_cast<void* const*>(caller - 1);
    size_t i = 0;
    for (uintptr_t last = from; i < kStackWords; ++i) {
        const auto next = reinterpret_cast<uintptr_t>(frame[0]);
        if (next <= last || next >= stackBase || stackBase - next < 2 * sizeof(void*)) break;
        frame = reinterpret_cast<void* const*>(next);
        last = next;
        block->FrameReturns[i] = reinterpret_cast<uintptr_t>(frame[1]);
    }
    for (; i < kStackWords; ++i) block->FrameReturns[i] = 0;
    std::memset(block->Reserved, 0, sizeof block->Reserved);
    block->HeaderMark = kBlockMark;
    *FooterOf(block) = kBlockMark;
    LiveBlockList::Hold hold(LiveBlocks());
    LiveBlocks().linkAtTail(block);
}

// Whether the tracker made the block in front of `user`: its header carries
// the mark. A header on the pointer's own page is readable; one that starts
// on an earlier page is read while that page holds a header of the live
// list (it stays committed while the list is locked), and otherwise only
// after the system has said it is readable (a block the tracker did not
// make may start its region). The lock is never waited for here: this very
// thread may hold it (the leak report releases blocks of its own meanwhile).
bool TrackedHeader(const TrackedBlockHeader* header, const void* user) {
    constexpr uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<uintptr_t>(header);
    if (start < reinterpret_cast<uintptr_t>(user) && start / kPage == reinterpret_cast<uintptr_t>(user) / kPage)
        return header->HeaderMark == kBlockMark;
    LiveBlockList& list = LiveBlocks();
    if (list.tryLock()) {
        const bool counted = list.holdsHeaderStartingOnPageOf(header);
        const bool marked = counted && header->HeaderMark == kBlockMark;
        list.unlock();
        if (counted) return marked;
    }
    return base::IsReadable(header, kBlockHeaderSize) && header->HeaderMark == kBlockMark;
}

// The header in front of `user`, when the tracker made the block; its
// misuse, and the block taken out of the live list unless it was out already.
TrackedBlockHeader* Validate(void* user, Misuse& found) {
    found = Misuse::None;
    auto* header = HeaderOf(user);
    if (!TrackedHeader(header, user)) return nullptr;
    if (header->State == UseState::Released) {
        found = Misuse::SecondRelease;
        return header;
    }
    header->State = UseState::Released;
    if (*FooterOf(header) != kBlockMark) found = Misuse::Overrun;
    LiveBlockList::Hold hold(LiveBlocks());
    LiveBlocks().unlink(header);
    return header;
}

// Raises when the flags ask for it; answers whether the block must stay
// where it is (a second release never reaches the previous manager).
bool Complain(Misuse found) {
    if (found == Misuse::None) return false;
    if (flags & kReportOverruns) {
        if (found == Misuse::Overrun && misuse.raiseOverrun) misuse.raiseOverrun();
        if (found == Misuse::SecondRelease && misuse.raiseSecondRelease) misuse.raiseSecondRelease();
    }
    return found == Misuse::SecondRelease;
}

// A size the header and footer would carry past the address space.
bool TooLarge(size_t size) { return size > static_cast<size_t>(INT32_MAX) - kBlockOverhead; }

void* TrackingGet(size_t size, void* const* caller) {
    if (!trackingActive) return previous.get(size, caller);
    if (TooLarge(size)) return nullptr;
    auto* block = static_cast<TrackedBlockHeader*>(previous.get(size + kBlockOverhead, caller));
    if (!block) return nullptr;
    Record(block, size + kBlockOverhead, caller);
    return UserDataOf(block);
}

void TrackingRelease(void* user) {
    Misuse found;
    TrackedBlockHeader* header = Validate(user, found);
    if (Complain(found)) return;
    previous.release(header ? static_cast<void*>(header) : user);
}

// A block whose resize failed stays the program's: back into the list.
void Relink(TrackedBlockHeader* header) {
    header->State = UseState::InUse;
    LiveBlockList::Hold hold(LiveBlocks());
    LiveBlocks().linkAtTail(header);
}

void* TrackingResize(void* user, size_t size, void* const* caller) {
    Misuse found;
    TrackedBlockHeader* header = Validate(user, found);
    if (Complain(found)) return nullptr;
    if (!header) return previous.resize(user, size, caller);
    if (TooLarge(size)) {
        Relink(header);
        return nullptr;
    }
    if (!trackingActive) {
        // Tracking has ended: the block goes on without a header.
        void* plain = previous.get(size, caller);
        if (plain) {
            std::memcpy(plain, user, static_cast<size_t>(header->UserSize) < size ? header->UserSize : size);
            previous.release(header);
        }
        return plain;
    }
    auto* moved = static_cast<TrackedBlockHeader*>(previous.resize(header, size + kBlockOverhead, caller));
    if (!moved) {
        Relink(header);
        return nullptr;
    }
    Record(moved, size + kBlockOverhead, caller);
    return UserDataOf(moved);
}

}  // namespace

void SetMisuseHandOver(const MisuseHandOver& handOver) { misuse = handOver; }

void InstallTrackingAllocator(uint8_t leakFlags) {
    flags = leakFlags;
    LiveBlocks().clear();
    previous = rtl::GetMemoryManager();
    trackingActive = true;
    rtl::SetMemoryManager({TrackingGet, TrackingRelease, TrackingResize});
}

void SetTrackingActive(bool active) { trackingActive = active; }
uint8_t LeakFlags() { return flags; }
const rtl::MemoryManager& PreviousMemoryManager() { return previous; }

}  // namespace faultra
