#pragma once
#include <cstddef>
#include <vector>

namespace faultra {

// Appends, growing the storage to `nextCapacity(current capacity)` when full,
// so that each table keeps the growth steps its format is tuned for.
template <typename T, typename Growth>
void AppendGrowing(std::vector<T>& entries, const T& entry, Growth nextCapacity) {
    if (entries.size() == entries.capacity()) entries.reserve(nextCapacity(entries.capacity()));
    entries.push_back(entry);
}

}  // namespace faultra
