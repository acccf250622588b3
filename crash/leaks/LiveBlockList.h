#pragma once
#include <cstdint>

#include "crash/leaks/TrackedBlock.h"

namespace faultra {

// The tracked blocks in use, in allocation order, behind a one-byte spin
// lock that only linking, unlinking and the leak report take. It also
// counts, for every page of the address space, the headers in the list that
// start on it: such a page is committed for as long as the lock is held.
class LiveBlockList {
public:
    void lock();
    // Takes the lock only when it is free at once.
    bool tryLock();
    void unlock();
    // Under the lock.
    void linkAtTail(TrackedBlockHeader* block);
    void unlink(TrackedBlockHeader* block);
    bool holdsHeaderStartingOnPageOf(const void* address) const;
    TrackedBlockHeader* head() const { return head_; }
    // Empties the list (the blocks stay where they are).
    void clear();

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
    void countHeader(const TrackedBlockHeader* block, int change);

    volatile char locked_ = 0;
    uint8_t* headersOnPage_ = nullptr;  // by page number; none when it could not be had
    TrackedBlockHeader* head_ = nullptr;
    TrackedBlockHeader* tail_ = nullptr;
};

LiveBlockList& LiveBlocks();

}  // namespace faultra
