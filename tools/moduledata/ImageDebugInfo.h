#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace moduledata {

// One row of the image's DWARF line tables, inside the code section. Code
// inlined into a routine is given the file and line of the call in the
// routine (the outermost call where inlined code calls inlined code again).
struct SourceRow {
    uint32_t address;
    uint32_t end;  // where the row's code ends
    std::string file;
    uint32_t line;
};

// A routine with code of its own (inlined copies are part of their caller).
struct Routine {
    std::string ownerClass;     // empty for a free function
    std::string name;           // "Assign", "TMainForm::<lambda()>"
    std::string qualifiedName;  // "rtl::Application::HandleException"
    uint32_t entry;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // [begin, end), hot part first
};

// What the builder needs from a linked 32-bit image.
struct ImageDebugInfo {
    uint32_t imageBase = 0;
    uint32_t codeStart = 0, codeEnd = 0;  // the first code section, as addresses
    std::string code;                     // its bytes
    std::vector<SourceRow> rows;          // sorted by address, non-overlapping
    std::vector<Routine> routines;
};

// Reads the image with LLVM's DWARF library; throws std::runtime_error.
ImageDebugInfo ReadImageDebugInfo(const std::string& imagePath);

}  // namespace moduledata
