/*
 * Reads the headers of a 32-bit PE image that is already laid out as in memory. It checks the MZ
 * header, the PE signature and the PE32 magic, then records where the optional header and the
 * section table lie. The constructor checks every header range before use, so the section and
 * directory readers can read fields without checking each one. Every public query returns nothing
 * while that check has not passed.
 */
#include "PeImageView.h"

namespace faultra {

namespace {
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kDirectoriesInOptionalHeader = 96;
constexpr uint16_t kPe32Magic = 0x10B;
}  // namespace

PeImageView::PeImageView(ByteView image) : image_(image) {
    uint32_t header = 0;
    uint16_t sections = 0, optionalSize = 0, magic = 0;
    uint32_t directories = 0;
    // Offset 60 holds the position of the PE signature. The file-header fields are read relative
    // to it, and the optional header starts 24 bytes after it.
    if (!image_.Matches(0, "MZ") || !image_.U32(60, header) || !image_.Matches(header, std::string_view("PE\0\0", 4)))
        return;
    if (!image_.U16(header + 6, sections) || !image_.U16(header + 20, optionalSize) ||
        !image_.U16(header + 22, characteristics_))
        return;
    optionalHeader_ = header + 24;
    if (!image_.U16(optionalHeader_, magic) || magic != kPe32Magic) return;
    if (!image_.U32(optionalHeader_ + 4, code_.size) || !image_.U32(optionalHeader_ + 20, code_.base)) return;
    // The directory count is the last field before the directories, which begin 96 bytes into this
    // optional header.
    if (!image_.U32(optionalHeader_ + kDirectoriesInOptionalHeader - 4, directories)) return;
    sectionTable_ = optionalHeader_ + optionalSize;
    // Checking the whole table here is what lets Section read its fields unchecked.
    if (!image_.Has(sectionTable_, size_t(sections) * kSectionHeaderSize)) return;
    sectionCount_ = sections;
    // Only directories inside the optional header are real.
    uint32_t room = optionalSize > kDirectoriesInOptionalHeader ? (optionalSize - kDirectoriesInOptionalHeader) / 8 : 0;
    directoryCount_ = directories < room ? directories : room;
    valid_ = true;
}

PeSection PeImageView::Section(uint32_t index) const {
    // Callers pass only indices below sectionCount_, and the constructor has verified the table
    // range those indices cover.
    uint32_t at = sectionTable_ + index * kSectionHeaderSize;
    PeSection section;
    image_.U32(at + 8, section.virtualSize);
    image_.U32(at + 12, section.virtualAddress);
    image_.U32(at + 16, section.rawSize);
    return section;
}

std::optional<PeSection> PeImageView::SectionNamed(std::string_view name) const {
    if (!valid_ || name.size() > 8) return std::nullopt;
    for (uint32_t i = 0; i < sectionCount_; ++i) {
        ByteView stored = image_.Sub(sectionTable_ + i * kSectionHeaderSize, 8);
        // Names are compared over all eight bytes: a shorter name is padded with zeros.
        bool same = true;
        for (size_t c = 0; c < 8 && same; ++c)
            same = stored.data[c] == (c < name.size() ? static_cast<uint8_t>(name[c]) : 0);
        if (same) return Section(i);
    }
    return std::nullopt;
}

std::optional<PeSection> PeImageView::SectionAt(uint32_t virtualAddress) const {
    if (!valid_) return std::nullopt;
    for (uint32_t i = 0; i < sectionCount_; ++i) {
        auto section = Section(i);
        if (section.virtualAddress == virtualAddress) return section;
    }
    return std::nullopt;
}

std::optional<PeSection> PeImageView::SectionContaining(uint32_t virtualAddress) const {
    if (!valid_) return std::nullopt;
    for (uint32_t i = 0; i < sectionCount_; ++i) {
        const PeSection section = Section(i);
        // Some linkers leave the virtual size 0 and give only the raw size.
        const uint32_t size = section.virtualSize ? section.virtualSize : section.rawSize;
        // Subtracting instead of adding the size keeps the test from overflowing. A section at
        // 0x1000 with size 0x200 holds 0x11FF but not 0x1200.
        if (virtualAddress >= section.virtualAddress && virtualAddress - section.virtualAddress < size) return section;
    }
    return std::nullopt;
}

PeDataDirectory PeImageView::DataDirectory(uint32_t index) const {
    PeDataDirectory directory;
    // An absent directory comes back with size 0, which TakeFromImage treats as no debug data.
    if (!valid_ || index >= directoryCount_) return directory;
    uint32_t at = optionalHeader_ + kDirectoriesInOptionalHeader + index * 8;
    image_.U32(at, directory.address);
    image_.U32(at + 4, directory.size);
    return directory;
}

}  // namespace faultra
