#pragma once
#include <string>

namespace faultra {

// Keeps every other process of the machine away from one log while it is
// read, changed and written: a named mutex derived from the log's full path
// (case ignored), so that each process finds the same one. A holder that
// dies leaves it to the next waiter.
class TLogLock {
public:
    // Waits at most `waitMilliseconds` for the log.
    TLogLock(const std::string& logPath, unsigned long waitMilliseconds);
    ~TLogLock();
    TLogLock(const TLogLock&) = delete;
    TLogLock& operator=(const TLogLock&) = delete;

    // Whether this process may change the log now. False only when another
    // process kept it for the whole wait; a system that gives no mutex at
    // all leaves the log unguarded, as it was before locks.
    bool held() const { return held_; }

private:
    void* mutex_ = nullptr;
    bool held_ = false;
};

}  // namespace faultra
