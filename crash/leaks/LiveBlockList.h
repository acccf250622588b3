#pragma once
#include "crash/leaks/TrackedBlock.h"

namespace faultra {

// The tracked blocks in use, in allocation order, behind a one-byte spin
// lock that only linking, unlinking and the leak report take.
class LiveBlockList {
public:
    void lock();
    void unlock();
    // Under the lock.
    void linkAtTail(TrackedBlockHeader* block);
    void unlink(TrackedBlockHeader* block);
    TrackedBlockHeader* head() const { return head_; }
    void clear() { head_ = tail_ = nullptr; }

    class Hold {
    public:
        explicit Hold(LiveBlockList& list) : list_(list) { list_.lock(); }
        ~Hold() { list_.unlock(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        LiveBlockList& list_;
    };

private:
    volatile char locked_ = 0;
    TrackedBlockHeader* head_ = nullptr;
    TrackedBlockHeader* tail_ = nullptr;
};

LiveBlockList& LiveBlocks();

}  // namespace faultra
