/*
 * Scans a stack slot by slot for values that are return addresses of calls. It adds the frames
 * CallFramesBehind finds for each, then runs CleanStackList over only the entries this walk added.
 */
#include "crash/debuginfo/stack/WalkStack.h"

#include <cstring>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModuleIdentity.h"
#include "crash/debuginfo/stack/CallSite.h"
#include "crash/debuginfo/stack/CleanStackList.h"

namespace faultra {
namespace {

// One readability probe covers this many bytes of stack.
constexpr int kProbeBytes = 400;

struct Walk {
    TFaultraStackList& list;
    uint32_t threadId;
    bool liveStack;
    bool resolve;

    void addFrame(uint32_t address, bool isFirstAddress) const {
        // A full list stops before any resolving work; without resolve the entry is kind 1 and the
        // list owns its bare module record.
        if (list.full()) return;
        if (resolve) {
            list.append(ResolveAddress(address, threadId, isFirstAddress, liveStack));
            return;
        }
        auto entry = std::make_unique<TFaultraStackEntry>();
        auto module = BareModuleInfo(ModuleInstanceOf(address));
        entry->Kind = kKindModule;
        entry->Module = module.get();
        entry->ThreadId = threadId;
        entry->IsFirstAddress = isFirstAddress;
        entry->LiveStack = liveStack;
        entry->CodeAddress = address;
        list.append(std::move(entry), std::move(module));
    }
};

const void* At(uint32_t address) { return reinterpret_cast<const void*>(uintptr_t{address}); }

}  // namespace

void WalkStack(TFaultraStackList& list, uint32_t firstAddress, uint32_t stackStart, uint32_t stackEnd,
               uint32_t threadId, bool liveStack, bool resolve) {
    const Walk walk{list, threadId, liveStack, resolve};
    const size_t countAtStart = list.count();
    if (firstAddress) walk.addFrame(firstAddress, true);
    // Example: stackStart 0x1000 and stackEnd 0x40000 become stackEnd 0x1000 + 102399.
    if (stackStart < stackEnd && stackEnd - stackStart >= kLongestStackScan)
        stackEnd = stackStart + kLongestStackScan - 1;

    int budget = 0;
    // The 64-bit counter keeps slot + 3 and slot += 4 from wrapping at the top of the address
    // space; only whole four-byte slots are read.
    for (uint64_t slot = stackStart; slot + 3 <= stackEnd; slot += 4) {
        const uint32_t p = static_cast<uint32_t>(slot);
        // One 400-byte probe covers the next 100 slots; if it fails, a 4-byte probe covers one;
        // budget 0 skips the slot and probes again at the next.
        if (budget <= 0)
            budget = base::IsReadable(At(p), kProbeBytes) ? kProbeBytes : base::IsReadable(At(p), 4) ? 4 : 0;
        if (budget > 0) {
            CallFrames frames;
            try {
                uint32_t value;
                std::memcpy(&value, At(p), 4);
                frames = CallFramesBehind(value);
            } catch (...) {
                // A fault while testing a candidate: skip it, probe afresh.
                budget = 0;
            }
            for (int i = 0; i < frames.count; ++i) walk.addFrame(frames.addresses[i], false);
        }
        budget -= 4;
    }
    CleanStackList(list, countAtStart);
}

}  // namespace faultra
