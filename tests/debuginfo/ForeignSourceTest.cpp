/*
 * Checks three foreign debug sources against one sample program: MAP text beside the module, the
 * binary format from a JCLDEBUG section or a .jdbg file, and TD32 data from the debug directory or
 * a .tds file. It then checks the order in which OpenForeignSource tries them. The fixture's
 * scratch folder holds Program.exe's sibling files, and Module() names that path, so writing a
 * file into the folder before constructing a source decides what the source finds. ExpectLocations
 * asks the source about each address and compares every field of the answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crash/debuginfo/foreign/DebugInfoJedy.h"
#include "crash/debuginfo/foreign/DebugInfoMap.h"
#include "crash/debuginfo/foreign/DebugInfoTD32.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "writers/PeImageWriter.h"
#include "writers/SampleProgram.h"
#include "tests/support/ScratchFolder.h"

namespace faultra {
namespace {

// Instance the module is said to load at; every tested address lies at or above it.
constexpr uint32_t kInstance = 0x00400000;
// Code starts 0x1000 past the instance, so kCode + 0x15 is code offset 0x15, as the MAP test
// checks through CodeOffset.
constexpr uint32_t kCode = kInstance + 0x1000;

// One expected answer; an empty unit means Locate must find nothing at that address, and the other
// fields are then ignored.
struct Expected {
    uint32_t address;
    const char* unit;
    const char* routine;
    int32_t line;
    int32_t linesIntoRoutine;
    const char* file;
};

void ExpectLocations(const TQXDebugInfoSource& source, const std::vector<Expected>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TQXLocationInfo info;
        bool found = source.Locate(c.address, info);
        // Whether Locate succeeds must match whether a unit is expected: for {kCode + 0x181, "",
        // ...} it must return false.
        ASSERT_EQ(found, *c.unit != 0);
        // When nothing is found, the info fields carry no answer, so they are not compared.
        if (!found) continue;
        EXPECT_EQ(info.CodeAddress, c.address);
        EXPECT_EQ(info.UnitText, c.unit);
        EXPECT_EQ(info.Routine, c.routine);
        EXPECT_EQ(info.SourceLine, c.line);
        EXPECT_EQ(info.LinesIntoRoutine, c.linesIntoRoutine);
        EXPECT_EQ(info.SourceFile, c.file);
        // Each answer records the source that produced it.
        EXPECT_EQ(info.Origin, &source);
    }
}

class ForeignSource : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder;
    // Image with no added section or debug data, so only files beside Program.exe can give a
    // source data.
    std::vector<uint8_t> plainImage = testsupport::PeImageWriter().Build();

    // The path is Program.exe in the scratch folder; the sources find Program.map, Program.jdbg or
    // Program.tds written beside it.
    ForeignModule Module(const std::vector<uint8_t>& image) const {
        return {kInstance, folder.file("Program.exe"), {image.data(), image.size()}};
    }
};

TEST_F(ForeignSource, MapFileBesideTheModule) {
    folder.write("Program.map", testsupport::SampleMapText());
    TQXDebugInfoMap source(Module(plainImage));
    ASSERT_TRUE(source.HasData());
    EXPECT_EQ(source.CodeOffset(kCode + 0x15), 0x15u);
    // 0x180 is still inside Tools.Sum; 0x181 lies past the last unit and kInstance lies before the
    // code, so neither is found.
    ExpectLocations(source, {
                                {kCode + 0x000, "Main", "Main.Start", 10, 0, "Main.pas"},
                                {kCode + 0x025, "Main", "Main.Start", 12, 2, "Main.pas"},
                                {kCode + 0x0FF, "Main", "Main.TForm1.Click", 21, 1, "Main.pas"},
                                {kCode + 0x180, "Tools", "Tools.Sum", 7, 2, "Tools.pas"},
                                {kCode + 0x181, "", "", 0, 0, ""},
                                {kInstance, "", "", 0, 0, ""},
                            });
}

TEST_F(ForeignSource, BinaryFormatFromSectionOrFile) {
    testsupport::PeImageWriter withSection;
    withSection.AddSection("JCLDEBUG", testsupport::SampleJdbg());
    auto sectionImage = withSection.Build();
    const std::vector<Expected> cases = {
        {kCode + 0x000, "Main", "Main.Start", 10, 0, "Main.pas"},
        {kCode + 0x055, "Main", "TForm1.Click", 21, 1, "Main.pas"},
        // Units have no end in this format.
        {kCode + 0x9999, "Tools", "Tools.Sum", 7, 2, "Tools.pas"},
    };
    // The section and the file carry the same sample data, so both must give the same answers.
    TQXDebugInfoJedy fromSection(Module(sectionImage));
    ASSERT_TRUE(fromSection.HasData());
    ExpectLocations(fromSection, cases);

    folder.write("Program.jdbg", testsupport::SampleJdbg());
    // The plain image has no section, so the Program.jdbg just written is what this source reads.
    TQXDebugInfoJedy fromFile(Module(plainImage));
    ASSERT_TRUE(fromFile.HasData());
    ExpectLocations(fromFile, cases);

    // The section is used when present, even when the file would serve.
    testsupport::PeImageWriter badSection;
    badSection.AddSection("JCLDEBUG", std::vector<uint8_t>(64, 0));
    auto badImage = badSection.Build();
    // The 64 zero bytes hold no data, and the Program.jdbg written above is not consulted.
    EXPECT_FALSE(TQXDebugInfoJedy(Module(badImage)).HasData());
    // Section names are compared over all eight bytes: this one is another
    // section, and the file serves.
    testsupport::PeImageWriter shorter;
    shorter.AddSection("JCLDEBU", std::vector<uint8_t>(64, 0));
    auto shorterImage = shorter.Build();
    EXPECT_TRUE(TQXDebugInfoJedy(Module(shorterImage)).HasData());
}

TEST_F(ForeignSource, TD32FromDebugDirectoryOrFile) {
    testsupport::PeImageWriter withDebug;
    withDebug.AddDebugData(testsupport::SampleTD32());
    auto debugImage = withDebug.Build();
    // TD32 routine names here carry no unit prefix, unlike the MAP names of the same routines.
    const std::vector<Expected> cases = {
        {kCode + 0x000, "Main", "Start", 10, 0, "Main.pas"},
        {kCode + 0x055, "Main", "TForm1.Click", 21, 1, "Main.pas"},
        {kCode + 0x130, "Tools", "Sum", 7, 2, "Tools.pas"},
        {kCode + 0x181, "", "", 0, 0, ""},
    };
    TQXDebugInfoTD32 fromImage(Module(debugImage));
    ASSERT_TRUE(fromImage.HasData());
    ExpectLocations(fromImage, cases);

    // Before the .tds file exists, the plain image offers nothing.
    EXPECT_FALSE(TQXDebugInfoTD32(Module(plainImage)).HasData());
    folder.write("Program.tds", testsupport::SampleTD32());
    TQXDebugInfoTD32 fromFile(Module(plainImage));
    ASSERT_TRUE(fromFile.HasData());
    ExpectLocations(fromFile, cases);

    // Data in the image that fails the signature test leaves the file to serve.
    testsupport::PeImageWriter unsigned_;
    auto block = testsupport::SampleTD32();
    // The block ends with a four-byte signature followed by a four-byte distance, so size - 8 is
    // the first byte of the trailing signature.
    block[block.size() - 8] = 'X';
    unsigned_.AddDebugData(block);
    auto unsignedImage = unsigned_.Build();
    // The Program.tds written above is what gives this source its data.
    EXPECT_TRUE(TQXDebugInfoTD32(Module(unsignedImage)).HasData());
}

TEST_F(ForeignSource, OpensTheFirstSourceWithDataInOrder) {
    testsupport::PeImageWriter full;
    full.AddSection("JCLDEBUG", testsupport::SampleJdbg());
    full.AddDebugData(testsupport::SampleTD32());
    auto fullImage = full.Build();
    // Classifies the returned source by its dynamic type; anything that is neither the map nor the
    // TD32 type is counted as the binary format.
    auto kind = [&](const std::vector<uint8_t>& image) -> std::string {
        auto source = OpenForeignSource(Module(image));
        if (!source) return "none";
        if (dynamic_cast<TQXDebugInfoMap*>(source.get())) return "map";
        if (dynamic_cast<TQXDebugInfoTD32*>(source.get())) return "td32";
        return "jdbg";
    };
    EXPECT_EQ(kind(plainImage), "none");
    // With no files beside it, the full image's TD32 debug data is taken before its JCLDEBUG
    // section.
    EXPECT_EQ(kind(fullImage), "td32");
    // A MAP text with no code segment cannot place anything: the next source serves.
    folder.write("Program.map", std::string("no map here\r\n"));
    EXPECT_EQ(kind(fullImage), "td32");
    folder.write("Program.map", testsupport::SampleMapText());
    // A readable MAP file is tried first, ahead of both kinds of data inside the image.
    EXPECT_EQ(kind(fullImage), "map");
    EXPECT_EQ(kind(plainImage), "map");

    testsupport::PeImageWriter jdbgOnly;
    jdbgOnly.AddSection("JCLDEBUG", testsupport::SampleJdbg());
    auto jdbgImage = jdbgOnly.Build();
    testsupport::ScratchFolder other;
    // An empty other folder and another file name leave no siblings, so only the section inside
    // the image can supply data.
    ForeignModule elsewhere{kInstance, other.file("Other.dll"), {jdbgImage.data(), jdbgImage.size()}};
    auto source = OpenForeignSource(elsewhere);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Instance(), kInstance);
    TQXLocationInfo info;
    // kCode + 0x100 falls in Tools.Sum, whose name in the binary format keeps its unit prefix.
    EXPECT_TRUE(source->Locate(kCode + 0x100, info));
    EXPECT_EQ(info.Routine, "Tools.Sum");
}

}  // namespace
}  // namespace faultra
