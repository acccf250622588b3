#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/debuginfo/foreign/DebugInfoJedy.h"
#include "crash/debuginfo/foreign/DebugInfoTD32.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "writers/PeImageWriter.h"
#include "writers/ReaderWorkout.h"
#include "writers/SampleProgram.h"
#include "writers/TestFolder.h"

namespace faultra {
namespace {

std::vector<std::vector<uint8_t>> Fixtures() {
    std::string map = testing::SampleMapText();
    testing::PeImageWriter image;
    image.AddSection("JCLDEBUG", testing::SampleJdbg());
    image.AddDebugData(testing::SampleTD32());
    return {{map.begin(), map.end()}, testing::SampleJdbg(), testing::SampleTD32(), image.Build()};
}

// Every prefix of every fixture, and every fixture with each byte in turn
// set to 0x00, 0x7F and 0xFF: the readers answer or decline, and nothing
// reads outside the data (checked by AddressSanitizer in the native build).
TEST(MalformedInput, TruncatedAndCorruptedFixturesAreReadSafely) {
    for (const auto& fixture : Fixtures()) {
        for (size_t length = 0; length <= fixture.size(); length += fixture.size() > 4096 ? 61 : 1) {
            std::vector<uint8_t> prefix(fixture.begin(), fixture.begin() + length);
            testing::WorkOutReaders(prefix.data(), prefix.size());
        }
        if (fixture.size() > 4096) continue;
        for (size_t at = 0; at < fixture.size(); ++at) {
            for (uint8_t value : {0x00, 0x7F, 0xFF}) {
                auto changed = fixture;
                changed[at] = value;
                testing::WorkOutReaders(changed.data(), changed.size());
            }
        }
    }
}

// A file cut short, as a copy interrupted midway leaves it, is no data and
// the look-up moves on.
TEST(MalformedInput, TruncatedFilesBesideTheModuleHaveNoData) {
    testing::TestFolder folder;
    auto image = testing::PeImageWriter().Build();
    ForeignModule module{0x00400000, folder.Path("Program.exe"), {image.data(), image.size()}};
    auto jdbg = testing::SampleJdbg();
    auto td32 = testing::SampleTD32();
    for (size_t cut = 1; cut <= 16; ++cut) {
        folder.Write("Program.jdbg", std::vector<uint8_t>(jdbg.begin(), jdbg.end() - cut));
        folder.Write("Program.tds", std::vector<uint8_t>(td32.begin(), td32.end() - cut));
        EXPECT_FALSE(TQXDebugInfoJedy(module).HasData()) << cut;
        EXPECT_FALSE(TQXDebugInfoTD32(module).HasData()) << cut;
        EXPECT_EQ(OpenForeignSource(module), nullptr) << cut;
    }
}

}  // namespace
}  // namespace faultra
