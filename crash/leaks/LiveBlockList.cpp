#include "crash/leaks/LiveBlockList.h"

#include <windows.h>

namespace faultra {

void LiveBlockList::lock() {
    if (tryLock()) return;
    Sleep(0);
    while (!tryLock()) Sleep(10);
}

bool LiveBlockList::tryLock() { return __sync_bool_compare_and_swap(&locked_, 0, 1); }

void LiveBlockList::unlock() { __atomic_store_n(&locked_, 0, __ATOMIC_RELEASE); }

namespace {

constexpr uintptr_t kPageSize = 4096;
// One count per page of the 4 GB address space; a page holds fewer block
// starts than a count can hold (every tracked block is larger than 255
// bytes). The system hands its pages out zeroed, as they are first touched.
constexpr size_t kPageCount = (uint64_t{1} << 32) / kPageSize;

uint8_t* NewPageCounts() {
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, kPageCount, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

size_t PageOf(const void* address) { return reinterpret_cast<uintptr_t>(address) / kPageSize; }

}  // namespace

static_assert(kBlockOverhead > 255, "fewer tracked block starts fit a page than a count holds");

void LiveBlockList::countHeader(const TrackedBlockHeader* block, int change) {
    if (!headersOnPage_) headersOnPage_ = NewPageCounts();
    if (!headersOnPage_) return;
    uint8_t& count = headersOnPage_[PageOf(block)];
    if (change > 0 || count > 0) count += change;
}

bool LiveBlockList::holdsHeaderStartingOnPageOf(const void* address) const {
    return headersOnPage_ && headersOnPage_[PageOf(address)] > 0;
}

void LiveBlockList::clear() {
    head_ = tail_ = nullptr;
    if (headersOnPage_) VirtualFree(headersOnPage_, 0, MEM_RELEASE);
    headersOnPage_ = nullptr;
}

void LiveBlockList::linkAtTail(TrackedBlockHeader* block) {
    countHeader(block, 1);
    block->PrevBlock = tail_;
    block->NextBlock = nullptr;
    if (tail_)
        tail_->NextBlock = block;
    else
        head_ = block;
    tail_ = block;
}

void LiveBlockList::unlink(TrackedBlockHeader* block) {
    countHeader(block, -1);
    if (block->PrevBlock)
        block->PrevBlock->NextBlock = block->NextBlock;
    else
        head_ = block->NextBlock;
    if (block->NextBlock)
        block->NextBlock->PrevBlock = block->PrevBlock;
    else
        tail_ = block->PrevBlock;
}

LiveBlockList& LiveBlocks() {
    static LiveBlockList list;
    return list;
}

}  // namespace faultra
