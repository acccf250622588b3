#include "LoadedModule.h"

#include <windows.h>

#include "PeImageView.h"

namespace faultra {

namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr uint32_t kSizeOfImageInOptionalHeader = 56;

// Bytes from the start of the allocation that are committed and readable
// without a break.
size_t ReadableFromStart(uintptr_t start) {
    MEMORY_BASIC_INFORMATION region;
    uintptr_t at = start;
    while (VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) == sizeof region &&
           reinterpret_cast<uintptr_t>(region.AllocationBase) == start && region.State == MEM_COMMIT &&
           (region.Protect & kReadable) && !(region.Protect & PAGE_GUARD))
        at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    return at - start;
}

}  // namespace

ForeignModule LoadedForeignModule(uint32_t instance, const std::string& filePath) {
    ForeignModule module{instance, filePath, {}};
    if (instance == 0) return module;
    ByteView readable{reinterpret_cast<const uint8_t*>(uintptr_t(instance)), ReadableFromStart(instance)};
    uint32_t header = 0, imageSize = 0;
    if (PeImageView(readable).Valid() && readable.U32(60, header) &&
        readable.U32(uint64_t(header) + 24 + kSizeOfImageInOptionalHeader, imageSize) && imageSize < readable.size)
        readable.size = imageSize;
    module.image = readable;
    return module;
}

}  // namespace faultra
