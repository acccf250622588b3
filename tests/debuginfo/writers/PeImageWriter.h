#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra::testing {

// Builds a small 32-bit library image whose file layout equals its loaded
// layout (file and section alignment 4096), so that the same bytes serve as a
// file for the loader and as a loaded image for the native tests. The first
// section is a ".text" section at 0x1000.
class PeImageWriter {
public:
    static constexpr uint32_t kAlignment = 0x1000;
    static constexpr uint32_t kImageBase = 0x5A000000;

    PeImageWriter();

    // Returns the section's address relative to the image start.
    uint32_t AddSection(const std::string& name, std::vector<uint8_t> bytes, uint32_t characteristics = 0x40000040);
    // Replaces the ".text" section's bytes (64 returns by default).
    void SetCode(std::vector<uint8_t> bytes);
    // An ".edata" section, placed after the sections added so far, that
    // exports each name at its address (relative to the image start), or
    // forwards it ("KERNEL32.GetTickCount").
    struct Export {
        std::string name;
        uint32_t address = 0;
        std::string forwardTo;
    };
    void AddExports(const std::string& moduleName, std::vector<Export> exports);
    // A ".debug" section holding a debug directory entry that points at
    // `block`, stored right after the entry; the image's debug directory
    // points at the section.
    void AddDebugData(const std::vector<uint8_t>& block);

    std::vector<uint8_t> Build() const;

private:
    struct Section {
        std::string name;
        std::vector<uint8_t> bytes;
        uint32_t address;
        uint32_t characteristics;
    };
    uint32_t NextAddress() const;

    std::vector<Section> sections_;
    uint32_t debugDirectory_ = 0;
    uint32_t exportDirectory_ = 0, exportDirectorySize_ = 0;
};

}  // namespace faultra::testing
