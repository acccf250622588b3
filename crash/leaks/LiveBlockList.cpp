#include "crash/leaks/LiveBlockList.h"

#include <windows.h>

namespace faultra {

void LiveBlockList::lock() {
    if (__sync_bool_compare_and_swap(&locked_, 0, 1)) return;
    Sleep(0);
    while (!__sync_bool_compare_and_swap(&locked_, 0, 1)) Sleep(10);
}

void LiveBlockList::unlock() { __atomic_store_n(&locked_, 0, __ATOMIC_RELEASE); }

void LiveBlockList::linkAtTail(TrackedBlockHeader* block) {
    block->PrevBlock = tail_;
    block->NextBlock = nullptr;
    if (tail_)
        tail_->NextBlock = block;
    else
        head_ = block;
    tail_ = block;
}

void LiveBlockList::unlink(TrackedBlockHeader* block) {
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
