#pragma once
#include <windows.h>

#include <vector>

#include "crash/capture/threads/ThreadRecord.h"

namespace faultra {

// The registry of the process's threads. Changes hold the write side of its
// multi-reader, single-writer lock; a snapshot copy has no lock of its own
// and never frees saved stacks.
class TFaultraThreadsList {
public:
    TFaultraThreadsList();
    // A snapshot copy, taken under the source's read lock.
    struct Snapshot {};
    TFaultraThreadsList(const TFaultraThreadsList& source, Snapshot);
    ~TFaultraThreadsList();
    TFaultraThreadsList(const TFaultraThreadsList&) = delete;
    TFaultraThreadsList& operator=(const TFaultraThreadsList&) = delete;

    class ReadLock {
    public:
        explicit ReadLock(const TFaultraThreadsList& list);
        ~ReadLock();
    private:
        const TFaultraThreadsList& list_;
    };
    class WriteLock {
    public:
        explicit WriteLock(TFaultraThreadsList& list);
        ~WriteLock();
    private:
        TFaultraThreadsList& list_;
    };

    // A zeroed record with no priority recorded, appended when asked.
    ThreadRecord* newRecord(bool append);
    void append(ThreadRecord* record) { records_.push_back(record); }
    // The highest index whose field matches, or -1.
    int findById(DWORD threadId) const;
    int findByHandle(HANDLE handle) const;
    int findByObject(const rtl::Thread* object) const;
    void deleteAt(int index);
    void clear();

    // Under the write lock: the calling thread's record goes.
    void removeCurrent();
    // Under the write lock: records of threads that ended go, checked from
    // the last to the first.
    void purge();
    // The main thread with a duplicate of its handle (suspend, resume, read
    // the context, query) and its stack base.
    void registerMainThread();

    size_t count() const { return records_.size(); }
    ThreadRecord* at(size_t index) const { return records_[index]; }
    bool isSnapshot() const { return snapshot_; }

private:
    std::vector<ThreadRecord*> records_;
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    bool snapshot_ = false;
};

// True while the thread behind the handle runs.
bool ThreadIsAlive(HANDLE handle);

}  // namespace faultra
