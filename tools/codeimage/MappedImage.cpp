/*
 * Maps a 32-bit image without loading its imports or calling its entry point, then locates the
 * code section from its PE headers; the destructor unmaps it.
 */
#include "tools/codeimage/MappedImage.h"

#include <stdexcept>

namespace codeimage {

MappedImage::MappedImage(const std::string& path)
    : module_(LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {
    if (!module_) throw std::runtime_error("cannot map " + path + ": error " + std::to_string(GetLastError()));
    const auto* start = reinterpret_cast<const uint8_t*>(module_);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(start);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(start + dos->e_lfanew);
    // BaseOfCode is relative to the image, so it is added to the mapping's base address.
    code_ = start + nt->OptionalHeader.BaseOfCode;
    codeSize_ = nt->OptionalHeader.SizeOfCode;
}

MappedImage::~MappedImage() { FreeLibrary(module_); }

}  // namespace codeimage
