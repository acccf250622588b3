#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One small program described in each foreign format, so that the formats
// can be checked against the same layout (code offsets from the first code
// section):
//   unit Main, Main.pas, 0x000..0x100: Start at 0x000 (lines 10 @0x00,
//     11 @0x10, 12 @0x20), TForm1.Click at 0x040 (lines 20 @0x40, 21 @0x50)
//   unit Tools, Tools.pas, 0x100..0x180: Sum at 0x100 (lines 5 @0x100,
//     6 @0x108, 7 @0x120)
std::string SampleMapText();
std::vector<uint8_t> SampleJdbg();
std::vector<uint8_t> SampleTD32();

}  // namespace testsupport
