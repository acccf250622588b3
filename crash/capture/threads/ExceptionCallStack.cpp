/*
 * Builds the combined call stack reported for one exception. The faulting thread comes first,
 * either from a list the capture point supplied or from a walk starting at its raise address,
 * followed by the copy of its creator's stack. Then come the other threads of the snapshot that
 * the option bits select. They are suspended only while the registry's write lock is held and
 * their stacks are taken, and they are walked after the lock is released.
 */
#include "crash/capture/threads/ExceptionCallStack.h"

#include <windows.h>

#include <vector>

#include "base/AddressValue.h"
#include "crash/capture/RuntimeState.h"
#include "crash/config/OptionValues.h"
#include "crash/debuginfo/stack/SuspendedStacks.h"
#include "crash/debuginfo/stack/WalkStack.h"

namespace faultra {
namespace {

// A record counts as started through the library when it has a saved thread function or a thread
// object; every other record is a system thread.
bool StartedByLibrary(const ThreadRecord& record) { return record.SavedThreadFunction || record.ThreadObject; }

// The flag is a bit position, so a record is selected when bit ListLibraryThreads (or
// ListSystemThreads) of callStackFlags is set; for example, position 2 tests mask 4.
bool Selected(const ThreadRecord& record, uint8_t callStackFlags) {
    const int flag = StartedByLibrary(record) ? ListLibraryThreads : ListSystemThreads;
    return callStackFlags & (1u << flag);
}

// Walks the creator's stack copy with raise address 0. A record with no copy or a zero size adds
// nothing.
void WalkCreatorCopy(TFaultraStackList& list, const ThreadRecord& record) {
    if (!record.ResumerStack || record.ResumerStackSize == 0) return;
    const uint32_t start = base::AddressValue(record.ResumerStack);
    // The end is the last byte of the copy: a 0x1000-byte copy at 0x500000 is walked from 0x500000
    // through 0x500FFF.
    WalkStack(list, 0, start, start + record.ResumerStackSize - 1, record.ThreadId, false, true);
}

}  // namespace

void BuildExceptionCallStack(TFaultraStackList& list, const FaultingThreadStack& faulting,
                             const TFaultraThreadsList& snapshot, TFaultraThreadsList& registry,
                             uint8_t callStackFlags) {
    if (faulting.readyList)
        list.appendCopies(*faulting.readyList);
    else
        WalkStack(list, faulting.raiseAddress, faulting.walkStart, faulting.stackBase - 1, faulting.threadId, true,
                  true);
    const int faultingIndex = snapshot.findById(faulting.threadId);
    if (faultingIndex >= 0) WalkCreatorCopy(list, *snapshot.at(faultingIndex));

    std::vector<ThreadToWalk> others;
    for (size_t i = 0; i < snapshot.count(); ++i) {
        const ThreadRecord& record = *snapshot.at(i);
        // The faulting thread is already listed, the main thread is never listed, and the calling
        // thread is skipped because it cannot suspend and copy its own stack.
        if (record.ThreadId == faulting.threadId || record.ThreadId == Runtime().mainThreadId ||
            record.ThreadId == GetCurrentThreadId() || !Selected(record, callStackFlags))
            continue;
        others.push_back({record.ThreadId, record.ThreadHandle, base::AddressValue(record.StackBase),
                          record.ResumerStack, record.ResumerStackSize});
    }
    SuspendedStacks stacks(std::move(others));
    {
        TFaultraThreadsList::WriteLock hold(registry);
        // The threads are suspended and copied while the registry cannot change, so their records
        // and creator copies stay in place during the copy.
        stacks.take();
    }
    // The walk runs after the lock is released, so registry writers wait only for the copy and not
    // for address resolution.
    stacks.walk(list, true);
}

}  // namespace faultra
