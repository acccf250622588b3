#include "DebugInfoMap.h"

#include "FileBytes.h"

namespace faultra {

TQXDebugInfoMap::TQXDebugInfoMap(ForeignModule module) : TQXDebugInfoSource(std::move(module)) { OpenSource(); }

bool TQXDebugInfoMap::OpenSource() {
    scanner_ = std::make_unique<TQXMapScanner>(WithExtension(Module().filePath, ".map"));
    if (!scanner_->Loaded()) scanner_.reset();
    return HasData();
}

// A text without code segments can place no address; the next source may.
bool TQXDebugInfoMap::HasData() const { return scanner_ && scanner_->HasCodeSegments(); }

bool TQXDebugInfoMap::Locate(uint32_t address, TQXLocationInfo& info) const {
    return HasData() && LocateIn(*scanner_, address, info);
}

}  // namespace faultra
