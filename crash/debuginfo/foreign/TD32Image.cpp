/*
 * Finds a module's TD32 block and copies it into an owned buffer, then builds a scanner over that
 * buffer. If the scanner rejects the data, both the scanner and the buffer are dropped.
 */
#include "TD32Image.h"

#include "FileBytes.h"
#include "PeImageView.h"

namespace faultra {

namespace {
constexpr uint32_t kDebugDirectory = 6;
constexpr uint32_t kTrailerSize = 8;

bool IsSignature(ByteView block, uint64_t at) { return block.Matches(at, "FB09") || block.Matches(at, "FB0A"); }
}  // namespace

bool PassesTD32SignatureTest(ByteView block) {
    uint32_t distance = 0;
    // The last 8 bytes are the signature followed by a 32-bit distance back from the end. A
    // 0x400-byte block with distance 0x400 must carry the signature again at offset 0.
    if (block.size <= kTrailerSize || !IsSignature(block, block.size - kTrailerSize)) return false;
    block.U32(block.size - 4, distance);
    return distance <= block.size && IsSignature(block, block.size - distance);
}

TQXPeBorTD32Image::TQXPeBorTD32Image(const ForeignModule& module) : instance_(module.instance) {
    if (!TakeFromImage(module.image) && !TakeFromFile(module.filePath)) return;
    // The scanner keeps a view into data_. Because data_ is declared before scanner_, it outlives
    // the scanner, and it must stay unchanged while the scanner exists.
    scanner_ = std::make_unique<TQXTD32InfoScanner>(ByteView{data_.data(), data_.size()});
    present_ = scanner_->ValidData();
    if (present_) return;
    scanner_.reset();
    data_.clear();
}

bool TQXPeBorTD32Image::TakeFromImage(ByteView image) {
    PeImageView pe(image);
    PeDataDirectory directory = pe.DataDirectory(kDebugDirectory);
    if (directory.size == 0 || !pe.SectionAt(directory.address)) return false;
    uint32_t size = 0, address = 0;
    // In the debug directory entry, offset 16 holds the data size and offset 20 its address. The
    // address is used directly because the image is in its loaded layout.
    if (!image.U32(uint64_t(directory.address) + 16, size) || !image.U32(uint64_t(directory.address) + 20, address))
        return false;
    ByteView block = image.Sub(address, size);
    if (!image.Has(address, size) || !PassesTD32SignatureTest(block)) return false;
    data_.assign(block.data, block.data + block.size);
    return true;
}

bool TQXPeBorTD32Image::TakeFromFile(const std::string& modulePath) {
    if (ReadWholeFile(WithExtension(modulePath, ".tds"), data_) && PassesTD32SignatureTest({data_.data(), data_.size()}))
        return true;
    data_.clear();
    return false;
}

}  // namespace faultra
