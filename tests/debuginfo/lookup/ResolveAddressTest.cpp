/*
 * Tests ResolveAddress on the test program's own code, on the runtime's hidden units, on addresses
 * outside every module, and on written libraries. The foreign libraries carry no debug data, or a
 * map file beside them, or TD32 or JCLDEBUG data inside. The fixture loads each library and drops
 * replaced records, because all written libraries share one load address. The last test shows that
 * only ResolveAddressForDisplay opens a source that appeared after the record was made. Once it
 * has, plain look-ups see that source too.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "crash/config/ProtectedSection.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/CleanStackList.h"
#include "writers/LoadedLibrary.h"
#include "writers/SampleProgram.h"

namespace faultra {
namespace {

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// __LINE__ + 1 is the line of the definition below, the line the program's line table should give
// for the routine's first byte.
constexpr int32_t kResolvedHereLine = __LINE__ + 1;
// The routine is noinline, and its result depends on GetTickCount, so it keeps its own address
// that a call can reach.
__attribute__((noinline)) int ResolvedHere(int value) { return value * 3 + static_cast<int>(GetTickCount() % 2); }

TEST(ResolveAddress, OwnCodeThroughTheProgramsLineTable) {
    // The call is made before the look-up.
    EXPECT_GE(ResolvedHere(1), 3);
    // Here the thread id is 42 and the third argument is true; the entry must show thread id 42
    // and IsFirstAddress 1.
    const auto entry = ResolveAddress(AddressOf(reinterpret_cast<const void*>(&ResolvedHere)), 42, true, false);
    ASSERT_NE(entry->Module, nullptr);
    EXPECT_EQ(entry->Module->Instance, AddressOf(GetModuleHandleA(nullptr)));
    EXPECT_EQ(entry->Kind, kKindLine);
    EXPECT_EQ(entry->UnitFile.str(), "ResolveAddressTest.cpp");
    EXPECT_EQ(entry->OwnerClass.str(), "");
    EXPECT_EQ(entry->Routine.str(), "ResolvedHere");
    EXPECT_EQ(entry->SourceLine, kResolvedHereLine);
    // The routine's first byte is zero lines into the routine.
    EXPECT_EQ(entry->LinesIntoRoutine, 0);
    EXPECT_EQ(entry->ThreadId, 42u);
    EXPECT_EQ(entry->IsFirstAddress, 1);
    EXPECT_EQ(entry->LiveStack, 0);
    EXPECT_EQ(entry->IsLeak, 0);
}

// The runtime's own code is shown as its module only, except while the
// internal error log is written.
TEST(ResolveAddress, RuntimeUnitsAreModuleOnly) {
    // CleanStackList is runtime code, so its address lies in a hidden unit.
    const uint32_t runtimeCode = AddressOf(reinterpret_cast<const void*>(&CleanStackList));
    const auto hidden = ResolveAddress(runtimeCode, 0, false, true);
    EXPECT_EQ(hidden->Kind, kKindModule);
    EXPECT_NE(hidden->Module, nullptr);
    // Hidden code leaves all three name parts empty.
    EXPECT_EQ(hidden->UnitFile.str() + hidden->OwnerClass.str() + hidden->Routine.str(), "");
    EXPECT_EQ(hidden->SourceLine, 0);

    SetInternalErrorInProgress(true);
    const auto shown = ResolveAddress(runtimeCode, 0, false, true);
    // The flag is cleared at once, so other tests see hidden units again.
    SetInternalErrorInProgress(false);
    EXPECT_EQ(shown->Kind, kKindLine);
    EXPECT_EQ(shown->UnitFile.str(), "CleanStackList.cpp");
    EXPECT_EQ(shown->Routine.str(), "CleanStackList");
    EXPECT_GT(shown->SourceLine, 0);
}

TEST(ResolveAddress, NoModuleGivesKindZero) {
    // The allocation is executable and committed, yet it belongs to no module.
    void* block = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    std::unique_ptr<int> heap(new int(5));
    // The list covers an executable block, a heap address, a low address and one near the top of
    // the 32-bit range.
    for (const uint32_t address : {AddressOf(block), AddressOf(heap.get()), 0x10u, 0xFFFF0000u}) {
        const auto entry = ResolveAddress(address, 0, false, true);
        EXPECT_EQ(entry->Kind, kKindUnknown) << std::hex << address;
        EXPECT_EQ(entry->Module, nullptr) << std::hex << address;
        // Even when nothing resolves, the entry keeps the address it was given.
        EXPECT_EQ(entry->CodeAddress, address);
    }
    VirtualFree(block, 0, MEM_RELEASE);
}

// Libraries the tests write share one load address: as at the start of
// each exception's handling, records of replaced modules go first.
class ForeignModule : public ::testing::Test {
protected:
    std::unique_ptr<testing::LoadedLibrary> load(const std::string& name, const testing::PeImageWriter& image) {
        auto library = std::make_unique<testing::LoadedLibrary>(folder, name, image);
        // Each load drops the records of modules that were replaced at this address.
        ProcessModules().deleteChangedModules();
        return library;
    }

    testing::TestFolder folder;
};

TEST_F(ForeignModule, ModuleWithoutAnythingGivesKindOne) {
    const auto plain = load("Nada.dll", testing::PeImageWriter());
    // With no exports and no debug data, only the module itself is known.
    const auto entry = ResolveAddress(plain->code(0x10), 0, false, true);
    ASSERT_NE(entry->Module, nullptr);
    EXPECT_EQ(entry->Module->Instance, plain->instance());
    EXPECT_EQ(entry->Module->FilePath, plain->path());
    EXPECT_EQ(entry->Kind, kKindModule);
    EXPECT_EQ(entry->CodeAddress, plain->code(0x10));
}

// Names as the foreign formats give them ("Unit.Class.Routine",
// "Unit.Routine", "Class.Routine") split into the entry's parts.
TEST_F(ForeignModule, MapTD32AndBinaryDataResolve) {
    testing::PeImageWriter withMap, withTD32, withJdbg;
    withTD32.AddDebugData(testing::SampleTD32());
    withJdbg.AddSection("JCLDEBUG", testing::SampleJdbg());
    // The map is written under the library's base name, beside the library, so the plain image
    // below still finds it.
    folder.Write("ComMapa.map", testing::SampleMapText());
    const struct {
        const char* library;
        const testing::PeImageWriter& image;
        uint32_t offset;
        uint8_t kind;
        const char *unit, *ownerClass, *routine;
        int32_t line, linesIntoRoutine;
    } cases[] = {
        {"ComMapa.dll", withMap, 0x000, kKindLine, "Main.pas", "", "Start", 10, 0},
        {"ComMapa.dll", withMap, 0x0FF, kKindLine, "Main.pas", "TForm1", "Click", 21, 1},
        {"ComMapa.dll", withMap, 0x180, kKindLine, "Tools.pas", "", "Sum", 7, 2},
        {"ComMapa.dll", withMap, 0x181, kKindModule, "", "", "", 0, 0},
        {"ComTD32.dll", withTD32, 0x055, kKindLine, "Main.pas", "TForm1", "Click", 21, 1},
        {"ComTD32.dll", withTD32, 0x130, kKindLine, "Tools.pas", "", "Sum", 7, 2},
        {"ComJdbg.dll", withJdbg, 0x055, kKindLine, "Main.pas", "TForm1", "Click", 21, 1},
        {"ComJdbg.dll", withJdbg, 0x120, kKindLine, "Tools.pas", "", "Sum", 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " +" + std::to_string(c.offset));
        const auto library = load(c.library, c.image);
        const auto entry = ResolveAddress(library->code(c.offset), 0, false, true);
        ASSERT_NE(entry->Module, nullptr);
        // Every case reaches its lines through the foreign debug source attached to the record.
        EXPECT_NE(entry->Module->ForeignDebug, nullptr);
        EXPECT_EQ(entry->Kind, c.kind);
        EXPECT_EQ(entry->UnitFile.str(), c.unit);
        EXPECT_EQ(entry->OwnerClass.str(), c.ownerClass);
        EXPECT_EQ(entry->Routine.str(), c.routine);
        EXPECT_EQ(entry->SourceLine, c.line);
        EXPECT_EQ(entry->LinesIntoRoutine, c.linesIntoRoutine);
    }
}

// A look-up for display opens a foreign source that appeared after the
// module's record was made; the plain look-up keeps what the record has.
TEST_F(ForeignModule, DisplayLookUpOpensALateSource) {
    const auto late = load("Tarde.dll", testing::PeImageWriter());
    EXPECT_EQ(ResolveAddress(late->code(0x0FF), 0, false, true)->Kind, kKindModule);
    folder.Write("Tarde.map", testing::SampleMapText());
    // Writing the map does not change the existing record for a plain look-up.
    EXPECT_EQ(ResolveAddress(late->code(0x0FF), 0, false, true)->Kind, kKindModule);
    // The display look-up opens the late map file and reads lines from it.
    const auto shown = ResolveAddressForDisplay(late->code(0x0FF));
    EXPECT_EQ(shown->Kind, kKindLine);
    EXPECT_EQ(shown->Routine.str(), "Click");
    // Afterwards a plain look-up resolves lines too.
    EXPECT_EQ(ResolveAddress(late->code(0x0FF), 0, false, true)->Kind, kKindLine);
}

}  // namespace
}  // namespace faultra
