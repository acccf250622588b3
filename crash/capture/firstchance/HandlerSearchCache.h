#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

#include "crash/capture/firstchance/HandlerSearch.h"

namespace faultra {

// The answers of recent handler searches, so that a raise repeated at the
// same place spares the walk: an entry answers a raise of the same type,
// from the same address, at the same stack position, whose stack still
// holds the return addresses the walk went through.
class HandlerSearchCache {
public:
    static constexpr size_t kCapacity = 10;

    // `stackLow`..`stackHigh`: the raising thread's stack as it is now.
    std::optional<HandlerSearchResult> find(const std::type_info* type, uintptr_t address, uintptr_t stackPointer,
                                            uintptr_t stackLow, uintptr_t stackHigh);
    // The oldest entry goes when the cache is full; walks that could not be
    // recorded whole are not kept. A failure empties the cache.
    void store(const std::type_info* type, uintptr_t address, uintptr_t stackPointer,
               const HandlerSearchResult& result);
    void clear();
    size_t size();

private:
    struct Entry {
        const std::type_info* type;
        uintptr_t address;
        uintptr_t stackPointer;
        HandlerSearchResult result;
    };
    std::mutex lock_;
    std::vector<Entry> entries_;
};

}  // namespace faultra
