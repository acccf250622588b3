#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "crash/debuginfo/foreign/LoadedModule.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "writers/PeImageWriter.h"
#include "writers/SampleProgram.h"
#include "tests/support/ScratchFolder.h"

namespace faultra {
namespace {

// Images written by the test, loaded by the system's own loader: the
// readers then see the image exactly as a crash would find it in memory.
class LoadedModule : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder;

    struct Loaded {
        HMODULE handle = nullptr;
        std::string path;
        ~Loaded() {
            if (handle) FreeLibrary(handle);
        }
    };

    void Load(const std::string& name, const testsupport::PeImageWriter& writer, Loaded& loaded) {
        loaded.path = folder.write(name, writer.Build());
        loaded.handle = LoadLibraryExA(loaded.path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(loaded.handle, nullptr) << GetLastError();
    }

    static uint32_t Instance(const Loaded& loaded) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(loaded.handle)); }
};

TEST_F(LoadedModule, FindsTheBinaryFormatInItsSection) {
    testsupport::PeImageWriter writer;
    writer.AddSection("JCLDEBUG", testsupport::SampleJdbg());
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load("WithSection.dll", writer, loaded));
    ForeignModule module = LoadedForeignModule(Instance(loaded), loaded.path);
    EXPECT_EQ(module.image.size, writer.Build().size());
    auto source = OpenForeignSource(module);
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    ASSERT_TRUE(source->Locate(Instance(loaded) + 0x1000 + 0x108, info));
    EXPECT_EQ(info.UnitText, "Tools");
    EXPECT_EQ(info.Routine, "Tools.Sum");
    EXPECT_EQ(info.SourceLine, 6);
    EXPECT_EQ(info.LinesIntoRoutine, 1);
    EXPECT_EQ(info.SourceFile, "Tools.pas");
}

TEST_F(LoadedModule, FindsTD32DataThroughTheDebugDirectory) {
    testsupport::PeImageWriter writer;
    writer.AddDebugData(testsupport::SampleTD32());
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load("WithTD32.dll", writer, loaded));
    auto source = OpenForeignSource(LoadedForeignModule(Instance(loaded), loaded.path));
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    ASSERT_TRUE(source->Locate(Instance(loaded) + 0x1000 + 0x45, info));
    EXPECT_EQ(info.UnitText, "Main");
    EXPECT_EQ(info.Routine, "TForm1.Click");
    EXPECT_EQ(info.SourceLine, 20);
    EXPECT_EQ(info.SourceFile, "Main.pas");
}

TEST_F(LoadedModule, MapFileBesideTheLoadedModule) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load("Plain.dll", testsupport::PeImageWriter(), loaded));
    ForeignModule module = LoadedForeignModule(Instance(loaded), loaded.path);
    EXPECT_EQ(OpenForeignSource(module), nullptr);
    folder.write("Plain.map", testsupport::SampleMapText());
    auto source = OpenForeignSource(module);
    ASSERT_TRUE(source);
    TQXLocationInfo info;
    ASSERT_TRUE(source->Locate(Instance(loaded) + 0x1000 + 0x50, info));
    EXPECT_EQ(info.Routine, "Main.TForm1.Click");
    EXPECT_EQ(info.SourceLine, 21);
}

TEST(LoadedForeignModule, NoModuleGivesNoImage) {
    EXPECT_EQ(LoadedForeignModule(0, "x.dll").image.size, 0u);
    // Memory that is not a module's start: a heap block's allocation.
    void* block = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ForeignModule module = LoadedForeignModule(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)), "");
    EXPECT_EQ(module.image.size, 4096u);
    EXPECT_EQ(OpenForeignSource(module), nullptr);
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace faultra
