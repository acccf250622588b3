/*
 * Serialises a TD32 block: a signature and the first directory's offset, then each subsection on a
 * 4-byte boundary. One or two chained directories list each subsection's type, offset and size.
 * The block ends with the signature again and its total length. Offsets are patched in once the
 * bytes they point to are written.
 */
#include "TD32Writer.h"

#include "ByteWriter.h"

namespace testsupport {

namespace {

// One directory entry; the offset counts from the block start.
struct Entry {
    uint16_t type;
    uint32_t offset, size;
};

// A 32-bit count, then each name as a length byte, its text and a zero.
std::vector<uint8_t> NamesSubsection(const std::vector<std::string>& names) {
    ByteWriter out;
    out.U32(static_cast<uint32_t>(names.size()));
    for (const auto& name : names) {
        out.U8(static_cast<uint8_t>(name.size()));
        out.Text(name);
        out.U8(0);
    }
    return out.bytes;
}

// Overlay, library, segment count, style and name index, then 16 zero bytes. Each segment follows
// as segment number 1, a zero, its offset and its size.
std::vector<uint8_t> ModuleSubsection(const TD32Writer::Module& module) {
    ByteWriter out;
    out.U16(0);  // overlay
    out.U16(0);  // library
    out.U16(static_cast<uint16_t>(module.segments.size()));
    out.U16(0x5643);  // style "CV"
    out.U32(module.nameIndex);
    out.Zeros(16);
    for (const auto& segment : module.segments) {
        out.U16(1);
        out.U16(0);
        out.U32(segment.offset);
        out.U32(segment.size);
    }
    return out.bytes;
}

// The file count and a segment count of 1, then a table of 32-bit file offsets. All offsets are
// relative to this subsection's start.
std::vector<uint8_t> SourceModuleSubsection(const std::vector<TD32Writer::SourceFile>& files) {
    ByteWriter out;
    out.U16(static_cast<uint16_t>(files.size()));
    out.U16(1);
    size_t fileOffsets = out.Size();
    out.Zeros(files.size() * 4);
    for (size_t f = 0; f < files.size(); ++f) {
        const auto& file = files[f];
        // A file's position is known only after the previous files are written, so its table slot
        // is filled in here.
        out.Put32(fileOffsets + f * 4, static_cast<uint32_t>(out.Size()));
        out.U16(static_cast<uint16_t>(file.segments.size()));
        out.U32(file.nameIndex);
        size_t blockOffsets = out.Size();
        // The line-block offsets come first, then a start/end pair per segment. Each block holds
        // segment 1, the pair count, all offsets, then all lines, padded to 4. E.g. three pairs
        // take 4 + 12 + 6 = 22 bytes, padded to 24.
        out.Zeros(file.segments.size() * 4);
        for (const auto& segment : file.segments) {
            out.U32(segment.start);
            out.U32(segment.end);
        }
        for (size_t s = 0; s < file.segments.size(); ++s) {
            const auto& lines = file.segments[s].lines;
            out.Put32(blockOffsets + s * 4, static_cast<uint32_t>(out.Size()));
            out.U16(1);
            out.U16(static_cast<uint16_t>(lines.size()));
            for (const auto& pair : lines) out.U32(pair.offset);
            for (const auto& pair : lines) out.U16(pair.line);
            out.AlignTo(4);
        }
    }
    return out.bytes;
}

// Signature 1, then each routine as a 44-byte record whose length field 42 counts the bytes after
// it. Size, offset and name index sit at bytes 16, 28 and 40; extra records are appended
// unchanged.
std::vector<uint8_t> SymbolsSubsection(const std::vector<TD32Writer::Routine>& routines,
                                       const std::vector<std::vector<uint8_t>>& others) {
    ByteWriter out;
    out.U32(1);  // symbols signature
    for (const auto& routine : routines) {
        size_t start = out.Size();
        out.U16(42);
        out.U16(routine.type);
        out.Zeros(40);
        out.Put32(start + 16, routine.size);
        out.Put32(start + 28, routine.offset);
        out.Put32(start + 40, routine.nameIndex);
    }
    for (const auto& record : others) out.Bytes(record);
    return out.bytes;
}

}  // namespace

std::vector<uint8_t> TD32Writer::Build() const {
    ByteWriter out;
    out.Text(signature);
    out.U32(0);  // first directory, set below
    std::vector<Entry> entries;
    auto add = [&](uint16_t type, const std::vector<uint8_t>& bytes) {
        // Each subsection starts on a 4-byte boundary, and its entry records that aligned offset.
        out.AlignTo(4);
        entries.push_back({type, static_cast<uint32_t>(out.Size()), static_cast<uint32_t>(bytes.size())});
        out.Bytes(bytes);
    };
    for (const auto& module : modules) add(0x120, ModuleSubsection(module));
    for (const auto& files : sourceModules) add(0x127, SourceModuleSubsection(files));
    // Symbols are written only when there is something to hold; the names subsection always comes
    // last.
    if (!routines.empty() || !otherSymbols.empty()) add(0x125, SymbolsSubsection(routines, otherSymbols));
    add(0x130, NamesSubsection(names));

    out.AlignTo(4);
    // With splitDirectory the first half of the entries goes to one directory and the rest to a
    // second one. E.g. 5 entries split into 2 and 3.
    size_t split = splitDirectory ? entries.size() / 2 : entries.size();
    std::vector<std::vector<Entry>> directories{{entries.begin(), entries.begin() + split}};
    if (split < entries.size()) directories.push_back({entries.begin() + split, entries.end()});
    // Where the next directory's offset goes: first the header field at byte 4, which needs a
    // 4-byte signature, then each directory's next field.
    size_t previousNext = 4;
    for (const auto& directory : directories) {
        out.Put32(previousNext, static_cast<uint32_t>(out.Size()));
        // Header size 16, entry size 12 and the entry count, then the next-directory offset, which
        // stays zero in the last directory, and a zero.
        out.U16(16);
        out.U16(12);
        out.U32(static_cast<uint32_t>(directory.size()));
        previousNext = out.Size();
        out.U32(0);
        out.U32(0);
        for (const auto& entry : directory) {
            out.U16(entry.type);
            out.U16(1);
            out.U32(entry.offset);
            out.U32(entry.size);
        }
    }
    out.Text(signature);
    // The length includes this field: e.g. 100 bytes before it store 104.
    out.U32(static_cast<uint32_t>(out.Size() + 4));
    return out.bytes;
}

}  // namespace testsupport
