#pragma once
#include <memory>

#include "DebugInfoSource.h"
#include "MapScanner.h"

namespace faultra {

// The linker's MAP text next to the module (same name, extension ".map").
class TQXDebugInfoMap final : public TQXDebugInfoSource {
public:
    explicit TQXDebugInfoMap(ForeignModule module);

    bool OpenSource() override;
    bool HasData() const override;
    bool Locate(uint32_t address, TQXLocationInfo& info) const override;

private:
    std::unique_ptr<TQXMapScanner> scanner_;
};

}  // namespace faultra
