#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/stack/StackEntry.h"

namespace faultra {

// An ordered list of owned stack entries: within one stack the most recent
// frame first; consecutive entries of one thread id and stack kind form a
// thread group. It never holds more than 1025 entries.
class TFaultraStackList {
public:
    static constexpr size_t kMaximumCount = 1025;

    TFaultraStackList() = default;
    TFaultraStackList(TFaultraStackList&&) = default;
    TFaultraStackList& operator=(TFaultraStackList&&) = default;

    size_t count() const { return items_.size(); }
    bool full() const { return items_.size() >= kMaximumCount; }
    TFaultraStackEntry& operator[](size_t index) const { return *items_[index].entry; }

    // Appends unless the list is full (then the entry is dropped, false). An
    // entry of a frame nobody resolved may own its module record.
    bool append(std::unique_ptr<TFaultraStackEntry> entry, std::unique_ptr<TFaultraModuleInfo> ownModule = nullptr);
    // Appends a copy of every entry of `source` while there is room.
    void appendCopies(const TFaultraStackList& source);
    void deleteAt(size_t index);
    void clear() { items_.clear(); }

private:
    struct Item {
        std::unique_ptr<TFaultraStackEntry> entry;
        std::unique_ptr<TFaultraModuleInfo> ownModule;
    };
    std::vector<Item> items_;
};

}  // namespace faultra
