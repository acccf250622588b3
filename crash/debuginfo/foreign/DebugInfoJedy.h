#pragma once
#include <memory>

#include "BinDebugScanner.h"
#include "DebugInfoSource.h"

namespace faultra {

// The binary debug format, from the image's "JCLDEBUG" section or from the
// ".jdbg" file beside the module.
class TQXDebugInfoJedy final : public TQXDebugInfoSource {
public:
    explicit TQXDebugInfoJedy(ForeignModule module);

    bool OpenSource() override;
    bool HasData() const override;
    bool Locate(uint32_t address, TQXLocationInfo& info) const override;

private:
    std::unique_ptr<TQXBinDebugScanner> scanner_;
};

}  // namespace faultra
