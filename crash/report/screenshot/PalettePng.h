#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "crash/report/screenshot/OctreePalette.h"

namespace faultra {

// Compressed image data is cut into chunks of this size, all but the last full.
constexpr size_t kPngDataChunkSize = 0x3FFFF;

// The PNG file (8-bit palette, no interlace) of a picture whose rows of palette
// indices lie top to bottom, `stride` bytes apart; bytes past the width are
// padding and are left out.
std::string EncodePalettePng(uint32_t width, uint32_t height, const std::array<TPaletteColour, 256>& palette,
                             const uint8_t* rows, size_t stride);

}  // namespace faultra
