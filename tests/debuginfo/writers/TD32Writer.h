#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Builds a TD32 block: signature, subsections (names, modules, source
// modules, aligned symbols), the subsection directory, and the trailing
// signature with the distance back to the start.
class TD32Writer {
public:
    struct Segment {
        uint32_t offset, size;
    };
    struct Module {
        uint32_t nameIndex;
        std::vector<Segment> segments;
    };
    struct LinePair {
        uint32_t offset;
        uint16_t line;
    };
    // One segment of a source file: its line block and its range.
    struct FileSegment {
        std::vector<LinePair> lines;
        uint32_t start, end;
    };
    struct SourceFile {
        uint32_t nameIndex;
        std::vector<FileSegment> segments;
    };
    struct Routine {
        uint32_t offset, size, nameIndex;
        uint16_t type = 0x0205;
    };

    std::vector<std::string> names;  // name index 1 is names[0]
    std::vector<Module> modules;
    std::vector<std::vector<SourceFile>> sourceModules;
    std::vector<Routine> routines;
    std::vector<std::vector<uint8_t>> otherSymbols;  // whole records, length field included
    std::string signature = "FB09";
    bool splitDirectory = false;  // the entries in two chained directories

    uint32_t AddName(const std::string& name) {
        names.push_back(name);
        return static_cast<uint32_t>(names.size());
    }
    std::vector<uint8_t> Build() const;
};

}  // namespace testsupport
