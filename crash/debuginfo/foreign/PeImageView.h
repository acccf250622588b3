#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "ByteView.h"

namespace faultra {

struct PeSection {
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
};

// The part of the image the optional header calls code.
struct PeCodeRange {
    uint32_t base = 0;  // relative to the image start
    uint32_t size = 0;
};

struct PeDataDirectory {
    uint32_t address = 0;  // relative to the image start
    uint32_t size = 0;
};

// The headers of a 32-bit image in its loaded layout (sections at their
// virtual addresses). Nothing is found when the headers do not fit the view.
class PeImageView {
public:
    explicit PeImageView(ByteView image);

    bool Valid() const { return valid_; }
    const ByteView& Image() const { return image_; }
    std::optional<PeSection> SectionNamed(std::string_view name) const;
    std::optional<PeSection> SectionAt(uint32_t virtualAddress) const;
    // The section whose loaded range holds the address, the last one included.
    std::optional<PeSection> SectionContaining(uint32_t virtualAddress) const;
    PeDataDirectory DataDirectory(uint32_t index) const;
    uint16_t Characteristics() const { return characteristics_; }
    PeCodeRange Code() const { return code_; }

private:
    PeSection Section(uint32_t index) const;

    ByteView image_;
    bool valid_ = false;
    uint32_t optionalHeader_ = 0;
    uint32_t directoryCount_ = 0;
    uint32_t sectionTable_ = 0;
    uint32_t sectionCount_ = 0;
    uint16_t characteristics_ = 0;
    PeCodeRange code_;
};

}  // namespace faultra
