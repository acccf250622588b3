/*
 * Keeps the process's thread records as heap blocks in a vector guarded by a slim reader/writer
 * lock. A snapshot copies the records byte for byte and skips all locking. Records come from
 * calloc through newRecord and are freed by deleteAt. deleteAt also frees a record's saved resumer
 * stack, unless the record borrowed it or the list is a snapshot, whose records share those
 * pointers with the live list. Lookups scan from the end, so the most recently appended match
 * wins. Callers of the find, append and deleteAt methods hold a ReadLock or WriteLock themselves;
 * removeCurrent, purge and registerMainThread take the write lock on their own.
 */
#include "crash/capture/threads/ThreadsList.h"

#include <cstdlib>
#include <cstring>

#include "crash/config/OperatingSystem.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"

namespace faultra {

// On the NT line a handle is checked by reading its flags; otherwise by duplicating it and closing
// the copy. A handle that fails either check counts as dead.
bool ThreadIsAlive(HANDLE handle) {
    if (RunningOnNtLine()) {
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) return false;
    } else {
        HANDLE duplicate = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return false;
        CloseHandle(duplicate);
    }
    DWORD exitCode = 0;
    // When the exit code cannot be read the thread is taken as alive, so purge keeps its record
    // rather than dropping one it cannot judge.
    return !GetExitCodeThread(handle, &exitCode) || exitCode == STILL_ACTIVE;
}

TFaultraThreadsList::TFaultraThreadsList() = default;

// Only the record blocks are duplicated, with malloc to match the free in deleteAt; pointers
// inside each record still point at the source's data.
TFaultraThreadsList::TFaultraThreadsList(const TFaultraThreadsList& source, Snapshot) : snapshot_(true) {
    ReadLock hold(source);
    records_.reserve(source.records_.size());
    for (const ThreadRecord* record : source.records_) {
        auto* copy = static_cast<ThreadRecord*>(std::malloc(sizeof(ThreadRecord)));
        std::memcpy(copy, record, sizeof(ThreadRecord));
        records_.push_back(copy);
    }
}

TFaultraThreadsList::~TFaultraThreadsList() { clear(); }

// A snapshot has no concurrent writers, so both guards skip the SRW lock for it; a guard must not
// outlive the list it holds.
TFaultraThreadsList::ReadLock::ReadLock(const TFaultraThreadsList& list) : list_(list) {
    if (!list_.snapshot_) AcquireSRWLockShared(&list_.lock_);
}
TFaultraThreadsList::ReadLock::~ReadLock() {
    if (!list_.snapshot_) ReleaseSRWLockShared(&list_.lock_);
}
TFaultraThreadsList::WriteLock::WriteLock(TFaultraThreadsList& list) : list_(list) {
    if (!list_.snapshot_) AcquireSRWLockExclusive(&list_.lock_);
}
TFaultraThreadsList::WriteLock::~WriteLock() {
    if (!list_.snapshot_) ReleaseSRWLockExclusive(&list_.lock_);
}

ThreadRecord* TFaultraThreadsList::newRecord(bool appendIt) {
    // calloc zeroes every field, so a new record starts with no id, handle, object or stack; only
    // the priority gets its own "none" marker.
    auto* record = static_cast<ThreadRecord*>(std::calloc(1, sizeof(ThreadRecord)));
    record->PriorityHint = kNoPriority;
    if (appendIt) append(record);
    return record;
}

int TFaultraThreadsList::findById(DWORD threadId) const {
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i)
        if (records_[i]->ThreadId == threadId) return i;
    return -1;
}

int TFaultraThreadsList::findByHandle(HANDLE handle) const {
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i)
        if (records_[i]->ThreadHandle == handle) return i;
    return -1;
}

int TFaultraThreadsList::findByObject(const rtl::Thread* object) const {
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i)
        if (records_[i]->ThreadObject == object) return i;
    return -1;
}

// The index must be in range; erasing shifts every later record down by one, which is why deleting
// loops walk from the end.
void TFaultraThreadsList::deleteAt(int index) {
    ThreadRecord* record = records_[index];
    if (!snapshot_ && !record->BorrowedStack) std::free(record->ResumerStack);
    std::free(record);
    records_.erase(records_.begin() + index);
}

void TFaultraThreadsList::clear() {
    while (!records_.empty()) deleteAt(static_cast<int>(records_.size()) - 1);
}

void TFaultraThreadsList::removeCurrent() {
    WriteLock hold(*this);
    const int index = findById(GetCurrentThreadId());
    if (index >= 0) deleteAt(index);
}

// Walking backwards keeps the indices of unvisited records valid. With three records where index 1
// is dead, index 2 stays, index 1 goes, and index 0 is then checked at its unchanged place.
void TFaultraThreadsList::purge() {
    WriteLock hold(*this);
    for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i)
        if (!ThreadIsAlive(records_[i]->ThreadHandle)) deleteAt(i);
}

// GetCurrentThread gives a pseudo-handle that means "the calling thread" wherever it is used, so a
// real duplicate is made; if duplication fails the record keeps a null handle.
void TFaultraThreadsList::registerMainThread() {
    HANDLE handle = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
    WriteLock hold(*this);
    ThreadRecord* record = newRecord(true);
    record->ThreadId = GetCurrentThreadId();
    record->ThreadHandle = handle;
    record->StackBase = CurrentStackBase();
}

}  // namespace faultra
