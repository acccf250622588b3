/*
 * Tests export-table reading on a library the test writes and loads, on one built by the
 * toolchain, and on images without exports. ReadExportTable gives a list sorted by entry point,
 * and its find maps an address to the export whose byte range holds it. ResolveAddress turns that
 * export into kind, unit, class and routine. Each fixture load drops the records of replaced
 * modules first, because the written libraries reuse one load address.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ExportTable.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "writers/LoadedLibrary.h"

namespace faultra {
namespace {

// Addresses in these tests are 32-bit; the cast keeps the low 32 bits of the pointer.
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Routines of known lengths, with int3 between them.
std::vector<uint8_t> Code() {
    // The 0xCC filler stands between the routines, so any offset not covered by a routine's bytes
    // belongs to no export.
    std::vector<uint8_t> code(0x40, 0xCC);
    const std::vector<uint8_t> framed = {0x55, 0x8B, 0xEC, 0x90, 0x90, 0x5D, 0xC3};  // 7 bytes
    const std::vector<uint8_t> returnsFour = {0x53, 0x90, 0xC2, 0x04, 0x00};        // 5 bytes
    const std::vector<uint8_t> prefixed = {0x66, 0x90, 0xC3};                       // 3 bytes
    // The routines start at code offsets 0x00, 0x10 and 0x20, the same offsets as export RVAs
    // 0x1000, 0x1010 and 0x1020.
    std::copy(framed.begin(), framed.end(), code.begin());
    std::copy(returnsFour.begin(), returnsFour.end(), code.begin() + 0x10);
    std::copy(prefixed.begin(), prefixed.end(), code.begin() + 0x20);
    // A single byte at 0x30 is the target of the export at RVA 0x1030.
    code[0x30] = 0xC3;
    return code;
}

// A library whose export directory is in its last section: plain and
// library-mangled names, a name of another compiler, data before the code
// section, and a forwarder.
testing::PeImageWriter ExportingImage() {
    testing::PeImageWriter image;
    image.SetCode(Code());
    // TabelaDeDados at RVA 0x0200 lies before the code section. Contador has no address of its
    // own, only the forwarder string.
    image.AddExports("Exportes.dll", {{"Abrir", 0x1000, ""},
                                      {"@Balcao@TVenda@Fechar$qqrv", 0x1010, ""},
                                      {"@Balcao@Somar$qqrv", 0x1020, ""},
                                      {"?Registrar@@YAXXZ", 0x1030, ""},
                                      {"TabelaDeDados", 0x0200, ""},
                                      {"Contador", 0, "KERNEL32.GetTickCount"}});
    return image;
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        // Other written libraries may have held this load address, so their records are dropped
        // before any look-up.
        library = std::make_unique<testing::LoadedLibrary>(folder, "Exportes.dll", ExportingImage());
        ProcessModules().deleteChangedModules();
    }

    testing::TestFolder folder;
    std::unique_ptr<testing::LoadedLibrary> library;
};

TEST_F(Exports, AreReadSortedWithDataAndForwardersResolved) {
    TFaultraFunctionsList exports = ReadExportTable(library->instance());
    // All six exports are listed, the forwarder included.
    ASSERT_EQ(exports.count(), 6u);
    // Equal entry points are allowed, so the check uses <= rather than <.
    for (size_t i = 1; i < exports.count(); ++i) EXPECT_LE(exports[i - 1].EntryPoint, exports[i].EntryPoint);
    // The data export has the lowest RVA, so it sorts first.
    EXPECT_EQ(exports[0].ExportName, "TabelaDeDados");
    EXPECT_EQ(exports[0].CodeSize, 1u) << "data before the code is one byte";
    EXPECT_EQ(exports[1].ExportName, "Abrir");
    // Abrir's length is still unknown here; the look-ups below measure it, and the last check
    // expects 7.
    EXPECT_EQ(exports[1].CodeSize, 0u) << "measured when first needed";
    // The forwarder's entry point must be the address the system loader gives for the routine it
    // names.
    const auto tickCount = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount");
    bool forwarded = false;
    for (size_t i = 0; i < exports.count(); ++i)
        if (exports[i].ExportName == "Contador")
            forwarded = exports[i].EntryPoint == AddressOf(reinterpret_cast<const void*>(tickCount));
    EXPECT_TRUE(forwarded) << "a forwarder is the routine it names";

    const uint32_t image = library->instance();
    const struct {
        uint32_t address;
        const char* found;
    } lookups[] = {{library->code(0x00), "Abrir"},  {library->code(0x06), "Abrir"},
                   {library->code(0x07), nullptr},  {library->code(0x14), "@Balcao@TVenda@Fechar$qqrv"},
                   {library->code(0x15), nullptr},  {library->code(0x22), "@Balcao@Somar$qqrv"},
                   {image + 0x200, "TabelaDeDados"}, {image + 0x201, nullptr},
                   {image + 0x1FF, nullptr}};
    for (const auto& l : lookups) {
        // A null from find is shown as "none", so hits and misses compare in one expectation.
        const TFaultraFunctionInfo* function = exports.find(l.address);
        EXPECT_EQ(function ? function->ExportName : std::string("none"), l.found ? l.found : "none")
            << std::hex << l.address;
    }
    // After the look-ups the first routine has its measured 7-byte length.
    EXPECT_EQ(exports[1].CodeSize, 7u);
}

// The mangled forms split into unit and class. A name of another compiler's style, or the int3 gap
// at 0x08, gives module kind only. A plain name, data included, gives routine kind.
TEST_F(Exports, GiveTheLookUpItsNamesAndKinds) {
    const uint32_t image = library->instance();
    const struct {
        uint32_t address;
        uint8_t kind;
        const char *unit, *ownerClass, *routine;
    } cases[] = {
        {library->code(0x03), kKindRoutine, "", "", "Abrir"},
        {library->code(0x11), kKindUnit, "Balcao.pas", "TVenda", "Fechar"},
        {library->code(0x20), kKindUnit, "Balcao.pas", "", "Somar"},
        {library->code(0x30), kKindModule, "", "", ""},
        {library->code(0x08), kKindModule, "", "", ""},
        {image + 0x200, kKindRoutine, "", "", "TabelaDeDados"},
    };
    for (const auto& c : cases) {
        const auto entry = ResolveAddress(c.address, 0, false, true);
        // The trace shows the offset from the image base rather than the absolute address.
        SCOPED_TRACE(c.address - image);
        ASSERT_NE(entry->Module, nullptr);
        // The entry's module record holds the same six exports that ReadExportTable gave.
        EXPECT_EQ(entry->Module->Exports.count(), 6u);
        EXPECT_EQ(entry->Kind, c.kind);
        EXPECT_EQ(entry->UnitFile.str(), c.unit);
        EXPECT_EQ(entry->OwnerClass.str(), c.ownerClass);
        EXPECT_EQ(entry->Routine.str(), c.routine);
        EXPECT_EQ(entry->SourceLine, 0);
    }
}

TEST(ExportTable, LibraryBuiltByTheToolchain) {
    const testing::LoadedLibrary library(VERSIONED_LIBRARY);
    ProcessModules().deleteChangedModules();
    const auto* add = reinterpret_cast<const uint8_t*>(GetProcAddress(library.handle(), "VersionedAdd"));
    const auto* data = reinterpret_cast<const uint8_t*>(GetProcAddress(library.handle(), "VersionedData"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(data, nullptr);
    // Add one to the entry point so the address lies inside the routine rather than at its first
    // byte.
    const auto routine = ResolveAddress(AddressOf(add + 1), 0, false, true);
    EXPECT_EQ(routine->Kind, kKindRoutine);
    EXPECT_EQ(routine->Routine.str(), "VersionedAdd");
    // Data after the code section is one byte long too.
    EXPECT_EQ(ResolveAddress(AddressOf(data), 0, false, true)->Routine.str(), "VersionedData");
    EXPECT_EQ(ResolveAddress(AddressOf(data + 1), 0, false, true)->Kind, kKindModule);
}

// An image without an export directory gives an empty list, and so does instance 0.
TEST(ExportTable, NoExportsWithoutADirectory) {
    testing::TestFolder folder;
    const testing::LoadedLibrary plain(folder, "SemExportes.dll", testing::PeImageWriter());
    EXPECT_TRUE(ReadExportTable(plain.instance()).empty());
    EXPECT_TRUE(ReadExportTable(0).empty());
}

}  // namespace
}  // namespace faultra
