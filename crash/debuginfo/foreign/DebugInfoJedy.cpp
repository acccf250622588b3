/*
 * Opens a module's binary debug data and answers look-ups through the shared LocateIn. The data
 * comes from a named section of the loaded image when there is one, and from a ".jdbg" file beside
 * the module otherwise.
 */
#include "DebugInfoJedy.h"

#include <algorithm>

#include "FileBytes.h"
#include "PeImageView.h"

namespace faultra {

TQXDebugInfoJedy::TQXDebugInfoJedy(ForeignModule module) : TQXDebugInfoSource(std::move(module)) { OpenSource(); }

bool TQXDebugInfoJedy::OpenSource() {
    std::vector<uint8_t> data;
    if (auto section = PeImageView(Module().image).SectionNamed("JCLDEBUG")) {
        // Only bytes that are both mapped and stored are taken. Sub gives an empty view when the
        // section lies outside the readable image.
        ByteView bytes = Module().image.Sub(section->virtualAddress, std::min(section->virtualSize, section->rawSize));
        data.assign(bytes.data, bytes.data + bytes.size);
    } else {
        ReadWholeFile(WithExtension(Module().filePath, ".jdbg"), data);
    }
    // The scanner is built even from empty data. HasData then fails through ValidFormat, so Locate
    // never queries it.
    scanner_ = std::make_unique<TQXBinDebugScanner>(std::move(data));
    return HasData();
}

bool TQXDebugInfoJedy::HasData() const { return scanner_ && scanner_->ValidFormat(); }

bool TQXDebugInfoJedy::Locate(uint32_t address, TQXLocationInfo& info) const {
    return HasData() && LocateIn(*scanner_, address, info);
}

}  // namespace faultra
