#include "LoadedModule.h"

#include "PeImageView.h"
#include "base/MemoryAccess.h"

namespace faultra {

namespace {
constexpr size_t kHeaderPage = 4096;
constexpr uint32_t kSizeOfImageInOptionalHeader = 56;
}  // namespace

ForeignModule LoadedForeignModule(uint32_t instance, const std::string& filePath) {
    ForeignModule module{instance, filePath, {}};
    const auto* start = reinterpret_cast<const uint8_t*>(uintptr_t(instance));
    if (!start) return module;
    // The headers first, then as much of the image as they declare and as
    // can be read now.
    ByteView headers{start, base::ReadableBytes(start, kHeaderPage)};
    uint32_t header = 0, imageSize = 0;
    if (PeImageView(headers).Valid() && headers.U32(60, header) &&
        headers.U32(uint64_t(header) + 24 + kSizeOfImageInOptionalHeader, imageSize))
        module.image = {start, base::ReadableBytes(start, imageSize)};
    else
        module.image = headers;
    return module;
}

}  // namespace faultra
