#pragma once
#include <memory>

#include "DebugInfoSource.h"
#include "TD32Image.h"

namespace faultra {

// TD32 symbols and lines inside the loaded image or in the ".tds" file.
class TQXDebugInfoTD32 final : public TQXDebugInfoSource {
public:
    explicit TQXDebugInfoTD32(ForeignModule module);

    bool OpenSource() override;
    bool HasData() const override;
    bool Locate(uint32_t address, TQXLocationInfo& info) const override;

private:
    std::unique_ptr<TQXPeBorTD32Image> image_;
};

}  // namespace faultra
