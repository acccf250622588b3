/*
 * Copies other threads' stacks in three steps. The constructor allocates every buffer, take()
 * suspends all threads, copies each stack and creator copy, then resumes them, and walk() later
 * scans the copies as stacks. Buffers come zeroed from make_unique, so bytes never read stay zero.
 */
#include "crash/debuginfo/stack/SuspendedStacks.h"

#include <algorithm>
#include <cstring>

#include "base/AddressValue.h"
#include "base/ExportedProcedure.h"
#include "base/MemoryAccess.h"
#include "crash/debuginfo/stack/WalkStack.h"

namespace faultra {
namespace {

constexpr uintptr_t kPage = 4096;

// Copies what can be read; what cannot stays zero, which no walk takes for
// a return address.
void CopyReadable(uint8_t* to, const uint8_t* from, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        const size_t readable = base::ReadableBytes(from + done, size - done);
        std::memcpy(to + done, from + done, readable);
        done += static_cast<uint32_t>(readable);
        // When a page cannot be read, the copy skips to the next page boundary. Example: from =
        // 0x12345F00, size 0x2000 and 0x100 readable give next = 0x12347000 and done = 0x1100.
        if (done < size) {
            // Readability changes only at page boundaries.
            const uintptr_t next = (reinterpret_cast<uintptr_t>(from + done) / kPage + 1) * kPage;
            done = static_cast<uint32_t>(std::min<uintptr_t>(size, next - reinterpret_cast<uintptr_t>(from)));
        }
    }
}

}  // namespace

SuspendedStacks::SuspendedStacks(std::vector<ThreadToWalk> threads)
    : resumeThread_(base::ExportedProcedure<DWORD(WINAPI*)(HANDLE)>(GetModuleHandleA("kernel32.dll"), "ResumeThread")) {
    copies_.resize(threads.size());
    for (size_t i = 0; i < threads.size(); ++i) {
        Copy& copy = copies_[i];
        copy.thread = threads[i];
        // Each stack buffer is kLongestStackScan bytes, and copyThread caps every copy to that
        // size.
        copy.stack = std::make_unique<uint8_t[]>(kLongestStackScan);
        if (copy.thread.creatorStack && copy.thread.creatorStackSize)
            copy.creator = std::make_unique<uint8_t[]>(std::min(copy.thread.creatorStackSize, kLongestStackScan));
    }
}

void SuspendedStacks::copyThread(Copy& copy) {
    CONTEXT context;
    std::memset(&context, 0, sizeof context);
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    // Esp is where the copy starts; without it or Eip the thread gets no copy and taken stays
    // false.
    if (!GetThreadContext(copy.thread.handle, &context) || context.Eip == 0 || context.Esp == 0) return;
    if (copy.thread.stackBase > context.Esp) {
        copy.stackBytes = std::min(copy.thread.stackBase - static_cast<uint32_t>(context.Esp), kLongestStackScan);
        CopyReadable(copy.stack.get(), reinterpret_cast<const uint8_t*>(uintptr_t{context.Esp}), copy.stackBytes);
    }
    if (copy.creator) {
        copy.creatorBytes = std::min(copy.thread.creatorStackSize, kLongestStackScan);
        CopyReadable(copy.creator.get(), copy.thread.creatorStack, copy.creatorBytes);
    }
    copy.taken = true;
}

void SuspendedStacks::take() {
    // All threads are suspended before any is copied; SuspendThread returns (DWORD)-1 on failure,
    // and such a thread is neither copied nor resumed.
    for (Copy& copy : copies_) copy.suspended = SuspendThread(copy.thread.handle) != static_cast<DWORD>(-1);
    for (Copy& copy : copies_) {
        if (!copy.suspended) continue;
        try {
            copyThread(copy);
        } catch (...) {
            // Whatever went wrong, every thread runs again below.
            copy.taken = false;
        }
    }
    for (Copy& copy : copies_)
        if (copy.suspended) resumeThread_(copy.thread.handle);
}

void SuspendedStacks::walk(TFaultraStackList& list, bool resolve) const {
    for (const Copy& copy : copies_) {
        if (!copy.taken) continue;
        // The copy is walked at its own address, so the slots read are the copy's while the return
        // addresses still point into real code; the end is the copy's last byte.
        if (copy.stackBytes)
            WalkStack(list, 0, base::AddressValue(copy.stack.get()),
                      base::AddressValue(copy.stack.get()) + copy.stackBytes - 1, copy.thread.threadId, true, resolve);
        if (copy.creatorBytes)
            WalkStack(list, 0, base::AddressValue(copy.creator.get()),
                      base::AddressValue(copy.creator.get()) + copy.creatorBytes - 1, copy.thread.threadId, false,
                      resolve);
    }
}

}  // namespace faultra
