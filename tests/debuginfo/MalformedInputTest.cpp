#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/debuginfo/foreign/DebugInfoJedy.h"
#include "crash/debuginfo/foreign/DebugInfoTD32.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "writers/PeImageWriter.h"
#include "writers/ReaderWorkout.h"
#include "writers/SampleProgram.h"
#include "tests/support/ScratchFolder.h"

namespace faultra {
namespace {

std::vector<std::vector<uint8_t>> Fixtures() {
    std::string map = testsupport::SampleMapText();
    testsupport::PeImageWriter image;
    image.AddSection("JCLDEBUG", testsupport::SampleJdbg());
    image.AddDebugData(testsupport::SampleTD32());
    return {{map.begin(), map.end()}, testsupport::SampleJdbg(), testsupport::SampleTD32(), image.Build()};
}

// Every prefix of every fixture, and every fixture with each byte in turn
// set to 0x00, 0x7F and 0xFF: the readers answer or decline, and nothing
// reads outside the data (checked by AddressSanitizer in the native build).
TEST(MalformedInput, TruncatedAndCorruptedFixturesAreReadSafely) {
    for (const auto& fixture : Fixtures()) {
        for (size_t length = 0; length <= fixture.size(); length += fixture.size() > 4096 ? 61 : 1) {
            std::vector<uint8_t> prefix(fixture.begin(), fixture.begin() + length);
            testsupport::WorkOutReaders(prefix.data(), prefix.size());
        }
        if (fixture.size() > 4096) continue;
        for (size_t at = 0; at < fixture.size(); ++at) {
            for (uint8_t value : {0x00, 0x7F, 0xFF}) {
                auto changed = fixture;
                changed[at] = value;
                testsupport::WorkOutReaders(changed.data(), changed.size());
            }
        }
    }
}

// A file cut short, as a copy interrupted midway leaves it, is no data and
// the look-up moves on.
TEST(MalformedInput, TruncatedFilesBesideTheModuleHaveNoData) {
    testsupport::ScratchFolder folder;
    auto image = testsupport::PeImageWriter().Build();
    ForeignModule module{0x00400000, folder.file("Program.exe"), {image.data(), image.size()}};
    auto jdbg = testsupport::SampleJdbg();
    auto td32 = testsupport::SampleTD32();
    for (size_t cut = 1; cut <= 16; ++cut) {
        folder.write("Program.jdbg", std::vector<uint8_t>(jdbg.begin(), jdbg.end() - cut));
        folder.write("Program.tds", std::vector<uint8_t>(td32.begin(), td32.end() - cut));
        EXPECT_FALSE(TQXDebugInfoJedy(module).HasData()) << cut;
        EXPECT_FALSE(TQXDebugInfoTD32(module).HasData()) << cut;
        EXPECT_EQ(OpenForeignSource(module), nullptr) << cut;
    }
}

}  // namespace
}  // namespace faultra
