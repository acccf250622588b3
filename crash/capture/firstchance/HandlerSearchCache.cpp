/*
 * Keeps the answers of recent handler searches in a list of at most ten entries, guarded by one
 * mutex and kept in insertion order. find returns a copy of the first entry whose type, raise
 * address and stack pointer all match the raise and whose recorded return slots still hold the
 * same values on the current stack. store appends only walks that were recorded whole, dropping
 * the oldest entry when the list is full.
 */
#include "crash/capture/firstchance/HandlerSearchCache.h"

#include <algorithm>

namespace faultra {
namespace {

// Each slot must lie wholly inside [stackLow, stackHigh) and still hold the value seen during the
// walk. An empty path passes, so such an entry matches on its key alone.
bool SameWay(const std::vector<ReturnSlot>& path, uintptr_t stackLow, uintptr_t stackHigh) {
    return std::all_of(path.begin(), path.end(), [=](const ReturnSlot& slot) {
        return slot.address >= stackLow && slot.address + sizeof(uintptr_t) <= stackHigh &&
               *reinterpret_cast<const uintptr_t*>(slot.address) == slot.value;
    });
}

}  // namespace

std::optional<HandlerSearchResult> HandlerSearchCache::find(const std::type_info* type, uintptr_t address,
                                                            uintptr_t stackPointer, uintptr_t stackLow,
                                                            uintptr_t stackHigh) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Entry& entry : entries_) {
        if (entry.type == type && entry.address == address && entry.stackPointer == stackPointer &&
            SameWay(entry.result.path, stackLow, stackHigh))
            return entry.result;
    }
    return std::nullopt;
}

void HandlerSearchCache::store(const std::type_info* type, uintptr_t address, uintptr_t stackPointer,
                               const HandlerSearchResult& result) {
    if (!result.pathComplete) return;
    std::lock_guard<std::mutex> hold(lock_);
    try {
        // Erasing the front drops the oldest entry: with kCapacity 10, the eleventh store removes
        // the first one.
        if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
        entries_.push_back({type, address, stackPointer, result});
    } catch (...) {
        // Copying the result's path can throw bad_alloc. The whole cache is then emptied instead
        // of letting the exception escape.
        entries_.clear();
    }
}

void HandlerSearchCache::clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
}

size_t HandlerSearchCache::size() {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
}

}  // namespace faultra
