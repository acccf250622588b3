/*
 * Loads PE images built by PeImageWriter as real libraries and checks LoadedForeignModule, which
 * is given the loaded instance and path. The module it yields must let OpenForeignSource find
 * debug data in a section, in the debug directory, or in a MAP file beside the library. The last
 * test passes a zero instance and a plain memory block to show what it returns when no module is
 * there.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "crash/debuginfo/foreign/LoadedModule.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "writers/LoadedLibrary.h"
#include "writers/PeImageWriter.h"
#include "writers/SampleProgram.h"
#include "writers/TestFolder.h"

namespace faultra {
namespace {

class LoadedModule : public ::testing::Test {
protected:
    testing::TestFolder folder;
};

TEST_F(LoadedModule, FindsTheBinaryFormatInItsSection) {
    testing::PeImageWriter writer;
    writer.AddSection("JCLDEBUG", testing::SampleJdbg());
    const testing::LoadedLibrary loaded(folder, "WithSection.dll", writer);
    ForeignModule module = LoadedForeignModule(loaded.instance(), loaded.path());
    // The image view spans exactly as many bytes as the built file.
    EXPECT_EQ(module.image.size, writer.Build().size());
    auto source = OpenForeignSource(module);
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    // Offset 0x108 in the loaded code lies in Tools.Sum, one line past its first line, 5.
    ASSERT_TRUE(source->Locate(loaded.code(0x108), info));
    EXPECT_EQ(info.UnitText, "Tools");
    EXPECT_EQ(info.Routine, "Tools.Sum");
    EXPECT_EQ(info.SourceLine, 6);
    EXPECT_EQ(info.LinesIntoRoutine, 1);
    EXPECT_EQ(info.SourceFile, "Tools.pas");
}

TEST_F(LoadedModule, FindsTD32DataThroughTheDebugDirectory) {
    testing::PeImageWriter writer;
    writer.AddDebugData(testing::SampleTD32());
    const testing::LoadedLibrary loaded(folder, "WithTD32.dll", writer);
    auto source = OpenForeignSource(LoadedForeignModule(loaded.instance(), loaded.path()));
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    ASSERT_TRUE(source->Locate(loaded.code(0x45), info));
    EXPECT_EQ(info.UnitText, "Main");
    EXPECT_EQ(info.Routine, "TForm1.Click");
    EXPECT_EQ(info.SourceLine, 20);
    EXPECT_EQ(info.SourceFile, "Main.pas");
}

TEST_F(LoadedModule, MapFileBesideTheLoadedModule) {
    const testing::LoadedLibrary loaded(folder, "Plain.dll", testing::PeImageWriter());
    ForeignModule module = LoadedForeignModule(loaded.instance(), loaded.path());
    // The same module value is opened again after the MAP file is written, so the file is looked
    // for on each call, not when the module is built.
    EXPECT_EQ(OpenForeignSource(module), nullptr);
    folder.Write("Plain.map", testing::SampleMapText());
    auto source = OpenForeignSource(module);
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    ASSERT_TRUE(source->Locate(loaded.code(0x50), info));
    EXPECT_EQ(info.Routine, "Main.TForm1.Click");
    EXPECT_EQ(info.SourceLine, 21);
}

TEST(LoadedForeignModule, NoModuleGivesNoImage) {
    EXPECT_EQ(LoadedForeignModule(0, "x.dll").image.size, 0u);
    // Memory that is not a module's start: a heap block's allocation.
    void* block = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ForeignModule module = LoadedForeignModule(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)), "");
    // The image covers the whole 4096-byte committed region.
    EXPECT_EQ(module.image.size, 4096u);
    // The region holds no headers or debug data, so no source opens.
    EXPECT_EQ(OpenForeignSource(module), nullptr);
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace faultra
