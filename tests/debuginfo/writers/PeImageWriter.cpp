/*
 * Lays out a 32-bit PE library in memory order. Each section gets the next page-aligned address
 * when it is added, so later additions never move earlier ones. Exports and debug data become
 * sections of their own whose addresses the directories record. Build writes the headers in the
 * first page, then each section at its address.
 */
#include "PeImageWriter.h"

#include "ByteWriter.h"

#include <algorithm>

namespace faultra::testing {

namespace {
constexpr uint32_t kHeaderOffset = 0x40;
constexpr uint32_t kDebugEntrySize = 28;

// Rounds up to a multiple of 0x1000: e.g. 64 gives 0x1000, 0x1001 gives 0x2000, and 0 stays 0.
uint32_t Aligned(uint32_t value) { return (value + PeImageWriter::kAlignment - 1) / PeImageWriter::kAlignment * PeImageWriter::kAlignment; }
}  // namespace

PeImageWriter::PeImageWriter() {
    // A few returns stand for code.
    AddSection(".text", std::vector<uint8_t>(64, 0xC3), 0x60000020);
}

// The first section follows the one-page header at 0x1000. Each later section follows the previous
// one, and an empty section still takes a page. E.g. a 64-byte .text at 0x1000 puts the next
// section at 0x2000.
uint32_t PeImageWriter::NextAddress() const {
    if (sections_.empty()) return kAlignment;
    const Section& last = sections_.back();
    return last.address + Aligned(static_cast<uint32_t>(last.bytes.size() ? last.bytes.size() : 1));
}

uint32_t PeImageWriter::AddSection(const std::string& name, std::vector<uint8_t> bytes, uint32_t characteristics) {
    uint32_t address = NextAddress();
    sections_.push_back({name, std::move(bytes), address, characteristics});
    return address;
}

void PeImageWriter::SetCode(std::vector<uint8_t> bytes) { sections_.front().bytes = std::move(bytes); }

void PeImageWriter::AddExports(const std::string& moduleName, std::vector<Export> exports) {
    // The loader finds names by binary search.
    std::sort(exports.begin(), exports.end(), [](const Export& a, const Export& b) { return a.name < b.name; });
    const uint32_t section = NextAddress();
    const auto count = static_cast<uint32_t>(exports.size());
    // The 40-byte directory comes first, then the function, name and ordinal tables, then the
    // strings. E.g. two exports at 0x2000 put functions at 0x2028, names at 0x2030, ordinals at
    // 0x2038 and strings at 0x203C.
    const uint32_t functions = section + 40, names = functions + 4 * count, ordinals = names + 4 * count;
    ByteWriter strings;  // after the tables
    const uint32_t stringsStart = ordinals + 2 * count;
    const auto text = [&](const std::string& value) {
        const uint32_t at = stringsStart + static_cast<uint32_t>(strings.Size());
        strings.Text(value);
        strings.U8(0);
        return at;
    };
    const uint32_t moduleNameAt = text(moduleName);
    std::vector<uint32_t> nameAt, functionAt;
    for (const Export& entry : exports) {
        nameAt.push_back(text(entry.name));
        // A forwarder's function entry points at its text, inside the export directory, rather
        // than at code; that range is how the loader recognises a forwarder.
        functionAt.push_back(entry.forwardTo.empty() ? entry.address : text(entry.forwardTo));
    }
    ByteWriter out;
    out.U32(0);  // characteristics
    out.U32(0);  // time stamp
    out.U32(0);  // version
    out.U32(moduleNameAt);
    out.U32(1);  // ordinal base
    out.U32(count);
    out.U32(count);
    out.U32(functions);
    out.U32(names);
    out.U32(ordinals);
    for (uint32_t address : functionAt) out.U32(address);
    for (uint32_t address : nameAt) out.U32(address);
    // Functions follow the sorted names, so name i has ordinal index i, and with base 1 it exports
    // ordinal i + 1.
    for (uint32_t i = 0; i < count; ++i) out.U16(static_cast<uint16_t>(i));
    out.Bytes(strings.bytes);
    exportDirectory_ = section;
    exportDirectorySize_ = static_cast<uint32_t>(out.Size());
    AddSection(".edata", out.bytes);
}

// The 28-byte entry opens the section and the block follows it, so the block's address is the
// section address + 28.
void PeImageWriter::AddDebugData(const std::vector<uint8_t>& block) {
    uint32_t address = NextAddress();
    ByteWriter entry;
    entry.U32(0);  // characteristics
    entry.U32(0);  // time stamp
    entry.U32(0);  // version
    entry.U32(0);  // type
    entry.U32(static_cast<uint32_t>(block.size()));
    entry.U32(address + kDebugEntrySize);
    entry.U32(address + kDebugEntrySize);  // file offset: the layouts are the same
    entry.Bytes(block);
    AddSection(".debug", entry.bytes);
    // A later call moves the image's debug directory to its own section; the earlier section stays
    // in the image.
    debugDirectory_ = address;
}

std::vector<uint8_t> PeImageWriter::Build() const {
    ByteWriter out;
    out.Text("MZ");
    out.Zeros(kHeaderOffset - 2);
    // Byte 60 of the DOS header gives where the PE signature starts, here 0x40, right after that
    // header.
    out.Put32(60, kHeaderOffset);
    out.Text(std::string("PE\0\0", 4));
    out.U16(0x14C);  // i386
    out.U16(static_cast<uint16_t>(sections_.size()));
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U16(0xE0);    // optional header size
    out.U16(0x2102);  // executable, 32-bit, library
    // The image size is where a next section would start, so it covers every section rounded up to
    // a page.
    uint32_t imageSize = NextAddress();
    out.U16(0x10B);
    out.U16(0);
    out.U32(Aligned(static_cast<uint32_t>(sections_[0].bytes.size())));  // size of code
    out.U32(0);
    out.U32(0);
    out.U32(0);            // entry point: none
    out.U32(kAlignment);   // base of code
    out.U32(kAlignment);   // base of data
    out.U32(kImageBase);
    out.U32(kAlignment);  // section alignment
    out.U32(kAlignment);  // file alignment
    // Operating-system, image and subsystem versions: 4.0, 0.0 and 4.0.
    out.U16(4), out.U16(0), out.U16(0), out.U16(0), out.U16(4), out.U16(0);
    out.U32(0);
    out.U32(imageSize);
    out.U32(kAlignment);  // size of headers
    out.U32(0);
    out.U16(2);  // GUI subsystem
    out.U16(0);
    // Stack reserve and commit, then heap reserve and commit.
    out.U32(0x100000), out.U32(0x1000), out.U32(0x100000), out.U32(0x1000);
    out.U32(0);
    out.U32(16);
    for (uint32_t directory = 0; directory < 16; ++directory) {
        // Directory 0 is exports and directory 6 is debug. Each stays zero until AddExports or
        // AddDebugData has set it.
        if (directory == 0) {
            out.U32(exportDirectory_);
            out.U32(exportDirectorySize_);
        } else {
            out.U32(directory == 6 && debugDirectory_ ? debugDirectory_ : 0);
            out.U32(directory == 6 && debugDirectory_ ? kDebugEntrySize : 0);
        }
    }
    // Names longer than 8 characters are cut to 8. The raw size is page-rounded and the file
    // offset equals the address; the 12 relocation and line-number bytes stay zero.
    for (const auto& section : sections_) {
        std::string name = section.name;
        name.resize(8, '\0');
        out.Text(name);
        out.U32(static_cast<uint32_t>(section.bytes.size()));
        out.U32(section.address);
        out.U32(Aligned(static_cast<uint32_t>(section.bytes.size())));
        out.U32(section.address);
        out.Zeros(12);
        out.U32(section.characteristics);
    }
    for (const auto& section : sections_) {
        // The headers take 312 bytes plus 40 per section and must end before the first section at
        // 0x1000.
        out.Zeros(section.address - out.Size());
        out.Bytes(section.bytes);
    }
    // Pads the last section to a full page, so the file is exactly the image size.
    out.Zeros(imageSize - out.Size());
    return out.bytes;
}

}  // namespace faultra::testing
