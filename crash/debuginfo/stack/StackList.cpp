/*
 * Keeps each entry beside the module record it may own, so that both live and die with the list.
 */
#include "crash/debuginfo/stack/StackList.h"

namespace faultra {

bool TFaultraStackList::append(std::unique_ptr<TFaultraStackEntry> entry,
                               std::unique_ptr<TFaultraModuleInfo> ownModule) {
    if (full()) return false;
    items_.push_back({std::move(entry), std::move(ownModule)});
    return true;
}

void TFaultraStackList::appendCopies(const TFaultraStackList& source) {
    for (const Item& item : source.items_) {
        auto entry = std::make_unique<TFaultraStackEntry>(*item.entry);
        std::unique_ptr<TFaultraModuleInfo> ownModule;
        // The copied entry would still point at the source's owned record, so it gets its own with
        // instance and path; unowned module pointers are shared unchanged.
        if (item.ownModule) {
            ownModule = std::make_unique<TFaultraModuleInfo>();
            ownModule->Instance = item.ownModule->Instance;
            ownModule->FilePath = item.ownModule->FilePath;
            entry->Module = ownModule.get();
        }
        if (!append(std::move(entry), std::move(ownModule))) return;
    }
}

void TFaultraStackList::deleteAt(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }

}  // namespace faultra
