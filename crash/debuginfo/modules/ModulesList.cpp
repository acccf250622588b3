/*
 * Keeps the process's module records behind a critical section. Full records are made on demand,
 * and light ones on refresh. A stale record is moved to a dropped list instead of being freed, so
 * entries that point to it stay valid until clear. FindModule replaces a light record with a new
 * full one, and both refresh methods compare the loader's current path (and the file time) with
 * the stored values.
 */
#include "crash/debuginfo/modules/ModulesList.h"

#include <algorithm>

#include "crash/debuginfo/modules/FileFacts.h"
#include "crash/debuginfo/modules/ModuleEnumeration.h"
#include "crash/debuginfo/modules/ModuleIdentity.h"

namespace faultra {

// Holds the list's lock for the rest of the enclosing scope.
class TFaultraModulesList::Hold {
public:
    explicit Hold(const TFaultraModulesList& list) : lock_(list.lock_) { EnterCriticalSection(&lock_); }
    ~Hold() { LeaveCriticalSection(&lock_); }

private:
    CRITICAL_SECTION& lock_;
};

TFaultraModulesList::TFaultraModulesList() { InitializeCriticalSection(&lock_); }

TFaultraModulesList::~TFaultraModulesList() { DeleteCriticalSection(&lock_); }

// Linear search that returns -1 when the instance is missing.
int TFaultraModulesList::indexOf(uint32_t instance) const {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->Instance == instance) return static_cast<int>(i);
    return -1;
}

// Moving the record into dropped_ keeps it alive, and erase keeps the order of the rest.
void TFaultraModulesList::drop(size_t index) {
    dropped_.push_back(std::move(records_[index]));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
}

TFaultraModuleInfo* TFaultraModulesList::FindModule(uint32_t instance) {
    if (!instance) return nullptr;
    Hold hold(*this);
    const int index = indexOf(instance);
    if (index >= 0) {
        // A light record is replaced by a new full one. The old one is dropped, not freed.
        if (!records_[index]->light) return records_[index].get();
        drop(static_cast<size_t>(index));
    }
    auto record = CreateModuleInfo(instance, ModuleDetail::Full);
    // No record is added when no module is loaded at the instance.
    if (!record) return nullptr;
    // The record is appended; only RefreshModules sorts the list.
    records_.push_back(std::move(record));
    return records_.back().get();
}

TFaultraModuleInfo* TFaultraModulesList::moduleOf(uintptr_t address) { return FindModule(ModuleInstanceOf(address)); }

void TFaultraModulesList::RefreshModules() {
    Hold hold(*this);
    // Another module loaded at the same place makes the record stale too.
    for (size_t i = records_.size(); i-- > 0;)
        if (ModuleFilePath(records_[i]->Instance) != records_[i]->FilePath) drop(i);
    // Instances that already have a record, including those just kept, are skipped.
    for (uint32_t instance : LoadedModuleInstances()) {
        if (indexOf(instance) >= 0) continue;
        if (auto record = CreateModuleInfo(instance, ModuleDetail::Light)) records_.push_back(std::move(record));
    }
    std::stable_sort(records_.begin(), records_.end(),
                     [](const auto& a, const auto& b) { return a->Instance < b->Instance; });
}

void TFaultraModulesList::deleteChangedModules() {
    Hold hold(*this);
    for (size_t i = records_.size(); i-- > 0;) {
        const TFaultraModuleInfo& record = *records_[i];
        // A record is dropped when its file was rewritten or the loader now names another file at
        // its instance.
        if (!SameFileTime(FileWriteTime(record.FilePath), record.FileTime) || ModuleFilePath(record.Instance) != record.FilePath)
            drop(i);
    }
}

void TFaultraModulesList::clear() {
    Hold hold(*this);
    // Frees the dropped records too; this is the only place where records are released.
    records_.clear();
    dropped_.clear();
}

TFaultraModulesList& ProcessModules() {
    // A function-local static, so it is made on the first call, and C++11 makes that
    // initialization thread-safe.
    static TFaultraModulesList modules;
    return modules;
}

}  // namespace faultra
