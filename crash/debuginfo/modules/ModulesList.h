#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "crash/debuginfo/modules/ModuleInfo.h"

namespace faultra {

// The records of the process's modules. Records leave the list when their
// module is unloaded or its file changes, but live as long as the list, so
// that stack entries never point to a freed record. The handling thread owns
// the list; the lock only keeps a stray look-up on another thread (the
// internal error log) from corrupting it.
class TFaultraModulesList {
public:
    TFaultraModulesList();
    ~TFaultraModulesList();
    TFaultraModulesList(const TFaultraModulesList&) = delete;
    TFaultraModulesList& operator=(const TFaultraModulesList&) = delete;

    // The complete record of the module at `instance`, made when missing or
    // light; null when the instance is no module's.
    TFaultraModuleInfo* FindModule(uint32_t instance);
    // The record of the module whose memory holds `address`, or null.
    TFaultraModuleInfo* moduleOf(uintptr_t address);
    // Drops the records of unloaded (or replaced) modules, adds light records for the
    // modules loaded since, and sorts the list by instance.
    void RefreshModules();
    // Drops the records whose file was written since they were made, and
    // those of modules unloaded or replaced by another at the same place;
    // they are made again at the next look-up.
    void deleteChangedModules();
    void clear();

    size_t count() const { return records_.size(); }
    TFaultraModuleInfo& operator[](size_t index) const { return *records_[index]; }

private:
    class Hold;
    int indexOf(uint32_t instance) const;
    void drop(size_t index);

    std::vector<std::unique_ptr<TFaultraModuleInfo>> records_;
    std::vector<std::unique_ptr<TFaultraModuleInfo>> dropped_;
    mutable CRITICAL_SECTION lock_;
};

// The process's module list, made at its first use.
TFaultraModulesList& ProcessModules();

}  // namespace faultra
