/*
 * Exposes TD32 debug data through the shared look-up. A TQXPeBorTD32Image built over the module
 * finds it, and the data counts only when that image is present and yields a scanner.
 */
#include "DebugInfoTD32.h"

namespace faultra {

TQXDebugInfoTD32::TQXDebugInfoTD32(ForeignModule module) : TQXDebugInfoSource(std::move(module)) { OpenSource(); }

bool TQXDebugInfoTD32::OpenSource() {
    image_ = std::make_unique<TQXPeBorTD32Image>(Module());
    return HasData();
}

bool TQXDebugInfoTD32::HasData() const { return image_ && image_->Present() && image_->Scanner(); }

bool TQXDebugInfoTD32::Locate(uint32_t address, TQXLocationInfo& info) const {
    return HasData() && LocateIn(*image_->Scanner(), address, info);
}

}  // namespace faultra
