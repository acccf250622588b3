/*
 * Tests the module record that CreateModuleInfo builds, and the helpers around it. The program's
 * own record takes its version, stamp, settings and line table from its module data. A library's
 * record takes its path, description, version and size from the file, and its exports from the
 * image. A light record skips kind and exports. The tests also check how native path prefixes are
 * stripped, how package resources decide the module kind, and what comes back for memory that is
 * not a loaded module.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/AsciiCase.h"
#include "crash/debuginfo/modules/FileFacts.h"
#include "crash/debuginfo/modules/ModuleIdentity.h"
#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/modules/ModuleKind.h"
#include "writers/LoadedLibrary.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

TEST(ModuleRecord, NativePathsKeepTheirDriveLetterOn) {
    const struct {
        const char *path, *shown;
    } cases[] = {{"\\??\\C:\\ORVENTA\\Mendora.exe", "C:\\ORVENTA\\Mendora.exe"},
                 {"\\\\?\\D:\\x.dll", "D:\\x.dll"},
                 {"C:\\ORVENTA\\Mendora.exe", "C:\\ORVENTA\\Mendora.exe"},
                 {"\\??\\UNC\\servidor\\x.dll", "\\??\\UNC\\servidor\\x.dll"}};
    for (const auto& c : cases) EXPECT_EQ(WithoutNativePrefix(c.path), c.shown) << c.path;
}

// The program itself: its module data gives version, stamp, options and
// line table; it is a program, and its exports are not read.
TEST(ModuleRecord, TheProgramWithItsModuleData) {
    // The running test program is the module under test, and it carries module data.
    const uint32_t instance = AddressOf(GetModuleHandleA(nullptr));
    const auto record = CreateModuleInfo(instance, ModuleDetail::Full);
    ASSERT_TRUE(record);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(record->FilePath, path);
    EXPECT_EQ(record->ModuleKind, kModuleProgram);
    EXPECT_EQ(record->DataVersion, 6020);
    // An all-zero stamp would mean that no module data was read.
    EXPECT_NE(record->BuildStamp, (std::array<uint8_t, 8>{}));
    ASSERT_TRUE(record->LineTable);
    ASSERT_TRUE(record->Settings);
    EXPECT_EQ(record->Settings->RawText(3), "Stack tests");
    EXPECT_TRUE(record->PasswordOk);
    EXPECT_EQ(record->ForeignDebug, nullptr);
    // A Full record is never light.
    EXPECT_FALSE(record->light);
    EXPECT_GT(record->FileSize, 0u);
    // The file time is compared through SameFileTime rather than with ==.
    EXPECT_TRUE(SameFileTime(record->FileTime, FileWriteTime(path)));
    EXPECT_GT(record->FileTime, 40000.0) << "a date after 2009";
}

TEST(ModuleRecord, LibraryFactsFromItsFileAndVersionInformation) {
    testing::TestFolder folder;
    // Loaded by its short name: the record shows the long one.
    const std::string longPath = folder.Path("Biblioteca com nome longo.dll");
    ASSERT_TRUE(CopyFileA(VERSIONED_LIBRARY, longPath.c_str(), FALSE));
    char shortPath[MAX_PATH] = "";
    ASSERT_GT(GetShortPathNameA(longPath.c_str(), shortPath, sizeof shortPath), 0u);
    // Without a `~`, short names are off on this volume, and the load would not go through a
    // different path.
    ASSERT_NE(std::string(shortPath).find('~'), std::string::npos) << shortPath;
    const testing::LoadedLibrary library(shortPath);

    const auto record = CreateModuleInfo(library.instance(), ModuleDetail::Full);
    ASSERT_TRUE(record);
    // Case can differ between the system's path and the test's, so both sides are upper-cased.
    EXPECT_EQ(base::UpperAscii(record->FilePath), base::UpperAscii(longPath));
    EXPECT_EQ(record->FileDescription, "Biblioteca de teste");
    EXPECT_EQ(record->FileVersion, "3.1.4.15");
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(GetFileAttributesExA(longPath.c_str(), GetFileExInfoStandard, &attributes));
    // Only the low 32 bits of the file size are compared.
    EXPECT_EQ(record->FileSize, attributes.nFileSizeLow);
    EXPECT_EQ(record->ModuleKind, kModuleLibrary);
    EXPECT_FALSE(record->Exports.empty());
    EXPECT_EQ(record->DataVersion, 6020) << "no module data: the runtime's own version";
    EXPECT_EQ(record->BuildStamp, (std::array<uint8_t, 8>{}));
    EXPECT_FALSE(record->LineTable);
    EXPECT_EQ(record->ForeignDebug, nullptr);
    // Even without module data the record has Settings, and they name the module's file.
    EXPECT_EQ(record->Settings->ModuleFileName(), record->FilePath);

    // A Light record of the same module skips kind and exports, but still reads the version
    // information.
    const auto light = CreateModuleInfo(library.instance(), ModuleDetail::Light);
    EXPECT_TRUE(light->light);
    EXPECT_EQ(light->ModuleKind, kModuleNotAnalysed);
    EXPECT_TRUE(light->Exports.empty());
    EXPECT_EQ(light->FileVersion, "3.1.4.15");
}

// A library with both package resources is a run-time package; one of them
// is not enough.
TEST(ModuleRecord, PackagesByTheirResources) {
    testing::TestFolder folder;
    // Copies the toolchain library under `name` and adds a 4-byte resource for each given name.
    // EndUpdateResource with FALSE writes the changes to the file.
    const auto withResources = [&](const std::string& name, std::initializer_list<const char*> resources) {
        const std::string path = folder.Path(name);
        EXPECT_TRUE(CopyFileA(VERSIONED_LIBRARY, path.c_str(), FALSE));
        HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
        char data[4] = {1, 2, 3, 4};
        for (const char* resource : resources)
            UpdateResourceA(update, MAKEINTRESOURCEA(10), resource, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data, 4);
        EXPECT_TRUE(EndUpdateResourceA(update, FALSE));
        return path;
    };
    const testing::LoadedLibrary package(withResources("Pacote.bpl", {"PACKAGEINFO", "PACKAGEOPTIONS"}));
    // Both resources make a run-time package.
    EXPECT_EQ(ModuleKindOf(package.instance()), kModuleRuntimePackage);
    const testing::LoadedLibrary halfPackage(withResources("MeioPacote.dll", {"PACKAGEINFO"}));
    // One resource alone leaves the module a plain library.
    EXPECT_EQ(ModuleKindOf(halfPackage.instance()), kModuleLibrary);
    EXPECT_EQ(ModuleKindOf(AddressOf(GetModuleHandleA(nullptr))), kModuleProgram);
    void* notAnImage = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // Committed memory that holds no image is not analysed.
    EXPECT_EQ(ModuleKindOf(AddressOf(notAnImage)), kModuleNotAnalysed);
    VirtualFree(notAnImage, 0, MEM_RELEASE);
}

TEST(ModuleRecord, OnlyForLoadedModules) {
    void* block = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // For a plain allocation, ModuleInstanceOf gives its base, even from 100 bytes in. Yet no
    // record or path exists for it.
    EXPECT_EQ(ModuleInstanceOf(AddressOf(block) + 100), AddressOf(block));
    EXPECT_EQ(CreateModuleInfo(AddressOf(block), ModuleDetail::Full), nullptr);
    EXPECT_EQ(ModuleFilePath(AddressOf(block)), "");
    VirtualFree(block, 0, MEM_RELEASE);
    // Once the block is freed, its address maps to instance 0.
    EXPECT_EQ(ModuleInstanceOf(AddressOf(block)), 0u);
    EXPECT_EQ(CreateModuleInfo(0, ModuleDetail::Full), nullptr);
}

}  // namespace
}  // namespace faultra
