/*
 * Tests TFaultraModulesList: listing, completing, and dropping records. RefreshModules lists every
 * loaded module as a light record, sorted by instance. FindModule completes a light record in
 * place the first time it is needed. A refresh keeps completed records, drops unloaded modules,
 * and replaces a record whose address now holds another file. deleteChangedModules drops records
 * whose file changed on disk, and the next look-up reads the file again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "crash/debuginfo/modules/ModuleKind.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "writers/LoadedLibrary.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Searches by instance without completing anything, unlike FindModule, so the tests can see
// records exactly as the list holds them.
const TFaultraModuleInfo* RecordAt(const TFaultraModulesList& modules, uint32_t instance) {
    for (size_t i = 0; i < modules.count(); ++i)
        if (modules[i].Instance == instance) return &modules[i];
    return nullptr;
}

// A library the test writes, exporting one routine under `name`.
testing::PeImageWriter Exporting(const std::string& name) {
    testing::PeImageWriter image;
    image.AddExports("Troca.dll", {{name, 0x1000, ""}});
    return image;
}

// Moves the file's last-write time by `seconds`. FILETIME counts 100 ns ticks, so 3600 seconds add
// 36,000,000,000 ticks. The handle asks only for attribute access and shares fully, so it opens
// even while the file is in use.
void MoveWriteTime(const std::string& path, int64_t seconds) {
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                    FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    GetFileTime(file, nullptr, nullptr, &written);
    // The two 32-bit halves are joined so the shift can carry across them.
    ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
    time.QuadPart += seconds * 10000000;
    written = {time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

TEST(ModulesList, RefreshListsEveryModuleLightAndSorted) {
    TFaultraModulesList modules;
    modules.RefreshModules();
    const uint32_t program = AddressOf(GetModuleHandleA(nullptr));
    const uint32_t kernel = AddressOf(GetModuleHandleA("kernel32.dll"));
    ASSERT_NE(RecordAt(modules, program), nullptr);
    ASSERT_NE(RecordAt(modules, kernel), nullptr);
    for (size_t i = 0; i < modules.count(); ++i) {
        EXPECT_TRUE(modules[i].light);
        EXPECT_EQ(modules[i].ModuleKind, kModuleNotAnalysed);
        EXPECT_TRUE(modules[i].Exports.empty());
        EXPECT_FALSE(modules[i].FilePath.empty());
        if (i > 0) {
            // The strict < also proves that no instance is listed twice.
            EXPECT_LT(modules[i - 1].Instance, modules[i].Instance);
        }
    }
    // A look-up completes the light record it needs.
    const TFaultraModuleInfo* complete = modules.FindModule(kernel);
    ASSERT_NE(complete, nullptr);
    EXPECT_FALSE(complete->light);
    EXPECT_EQ(complete->ModuleKind, kModuleLibrary);
    EXPECT_FALSE(complete->Exports.empty());
    // A second look-up returns the same record rather than building a new one.
    EXPECT_EQ(modules.FindModule(kernel), complete) << "made once";
    modules.RefreshModules();
    // The pointer taken before the refresh is still the list's record, so a refresh does not
    // rebuild completed records.
    EXPECT_EQ(RecordAt(modules, kernel), complete) << "a refresh keeps complete records";
    EXPECT_EQ(modules.FindModule(0), nullptr);
}

TEST(ModulesList, RefreshAfterLoadingAndUnloading) {
    testing::TestFolder folder;
    TFaultraModulesList modules;
    auto library = std::make_unique<testing::LoadedLibrary>(folder, "Carregada.dll", Exporting("Um"));
    const uint32_t instance = library->instance();
    // A new list is empty until it is refreshed.
    EXPECT_EQ(RecordAt(modules, instance), nullptr);
    modules.RefreshModules();
    const TFaultraModuleInfo* record = RecordAt(modules, instance);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->FilePath, library->path());
    EXPECT_TRUE(record->light);

    const size_t count = modules.count();
    library->unload();
    modules.RefreshModules();
    EXPECT_EQ(RecordAt(modules, instance), nullptr);
    // Unloading removes exactly one record.
    EXPECT_EQ(modules.count(), count - 1);
    EXPECT_EQ(modules.FindModule(instance), nullptr);
}

// Another module loaded where an unloaded one was: its record is not the
// old module's.
TEST(ModulesList, RefreshDropsTheRecordOfAReplacedModule) {
    testing::TestFolder folder;
    TFaultraModulesList modules;
    auto first = std::make_unique<testing::LoadedLibrary>(folder, "Primeira.dll", Exporting("Um"));
    const uint32_t instance = first->instance();
    ASSERT_NE(modules.FindModule(instance), nullptr);
    first->unload();
    const testing::LoadedLibrary second(folder, "Segunda.dll", Exporting("Dois"));
    // The test needs the second library at the first one's address; otherwise it proves nothing.
    ASSERT_EQ(second.instance(), instance) << "both want the same place";
    modules.RefreshModules();
    // RecordAt checks the refreshed record before FindModule would complete it.
    ASSERT_NE(RecordAt(modules, instance), nullptr);
    EXPECT_EQ(RecordAt(modules, instance)->FilePath, second.path());
    // The completed record reads the new file's export.
    EXPECT_EQ(modules.FindModule(instance)->Exports[0].ExportName, "Dois");
}

// The file was rebuilt while the module was out: its old record goes when
// the changed files are looked for, and the next look-up reads the new file.
TEST(ModulesList, ChangedFileIsReadAgain) {
    testing::TestFolder folder;
    TFaultraModulesList modules;
    auto library = std::make_unique<testing::LoadedLibrary>(folder, "Troca.dll", Exporting("Antiga"));
    const uint32_t instance = library->instance();
    const std::string path = library->path();
    EXPECT_EQ(modules.FindModule(instance)->Exports[0].ExportName, "Antiga");
    library->unload();
    folder.Write("Troca.dll", Exporting("Nova").Build());
    // Moving the time by an hour makes the rewrite show as a change even if the write came within
    // the file system's time resolution.
    MoveWriteTime(path, 3600);
    library = std::make_unique<testing::LoadedLibrary>(path);
    ASSERT_EQ(library->instance(), instance);
    // Reloading at the same address leaves the old completed record in place.
    EXPECT_EQ(modules.FindModule(instance)->Exports[0].ExportName, "Antiga") << "nothing looked at the file yet";

    const size_t count = modules.count();
    // Only the record of the changed file goes.
    modules.deleteChangedModules();
    EXPECT_EQ(modules.count(), count - 1);
    // The look-up builds a new record from the new file, which brings the count back.
    EXPECT_EQ(modules.FindModule(instance)->Exports[0].ExportName, "Nova");
    modules.deleteChangedModules();
    // A second pass finds the file unchanged against the new record, so the count stays where it
    // is.
    EXPECT_EQ(modules.count(), count) << "an unchanged file keeps its record";
}

}  // namespace
}  // namespace faultra
