/*
 * Writes line tables with WriteLineTable and reads them back with LookupLineTable, which maps a
 * code offset to a unit file, owner class, routine, source line and lines into the routine. The
 * keys hold a format version, the password for names and a flag. A CodeBytesReader shows the
 * lookup the code bytes at a routine start. Tests cover the edges of units and rows, a round trip
 * over many record steps, a hand-built table in an older format, names shown enciphered under a
 * wrong password, damaged tables raising EReadError, and a prebuilt index that must agree with the
 * stored order.
 */
#include <gtest/gtest.h>

#include <random>

#include "crash/config/ByteStream.h"
#include "crash/config/HiddenUnits.h"
#include "crash/config/LineTable.h"
#include "crash/config/LineTableWriter.h"
#include "crash/config/NameCipher.h"
#include "base/Base64.h"

using namespace faultra;

namespace {

// The password matches the one the sample tables are written with, so names come back readable.
const LineTableKeys Keys{6020, "segredo", true};

// Code that starts every routine with a frame prologue, or never.
CodeBytesReader Prologue(bool present) {
    // Fills the requested code bytes either with the prologue or with a filler byte. This decides
    // whether a routine is seen to start with a frame prologue.
    return [present](uint32_t, uint8_t* bytes, size_t count) {
        const uint8_t prologue[3] = {0x55, 0x8B, 0xEC};
        for (size_t i = 0; i < count; ++i) bytes[i] = present ? prologue[i] : 0x90;
        return true;
    };
}

std::string SampleTable() {
    // Outra covers 0x10–0x1F and Main covers 0x100–0x17F (0x100 + 0x80). A row holds from its
    // offset up to the next row. An empty routine name continues the routine before it, and
    // "TForm.Create" splits into owner class and routine at the dot.
    return WriteLineTable({{"Outra.cpp", 0x10, 0x10, {{0x10, 1, "Outra"}}},
                           {"Main.cpp",
                            0x100,
                            0x80,
                            {{0x100, 10, "TForm.Create"},
                             {0x104, 11, ""},
                             {0x110, 14, ""},
                             {0x120, 20, "TForm.Destroy"},
                             {0x150, 30, "Helper"}}}},
                          "segredo");
}

TEST(LineTable, ResolvesUnitsRoutinesAndLines) {
    const std::string table = SampleTable();
    const struct {
        uint32_t offset;
        bool found;
        const char* ownerClass;
        const char* routine;
        uint32_t line;
    } cases[] = {
        {0x0F, false, "", "", 0},
        {0x10, true, "", "Outra", 1},
        {0x100, true, "TForm", "Create", 10},
        {0x103, true, "TForm", "Create", 10},
        {0x104, true, "TForm", "Create", 11},
        {0x11F, true, "TForm", "Create", 14},
        {0x120, true, "TForm", "Destroy", 20},
        {0x150, true, "", "Helper", 30},
        {0x17F, true, "", "Helper", 30},  // the unit's last byte
        {0x180, false, "", "", 0},
    };
    for (const auto& c : cases) {
        const auto hit = LookupLineTable(table, c.offset, Keys, Prologue(true));
        ASSERT_EQ(hit.has_value(), c.found) << std::hex << c.offset;
        if (!hit) continue;
        EXPECT_EQ(hit->UnitFile, c.offset < 0x100 ? "Outra.cpp" : "Main.cpp");
        EXPECT_EQ(hit->OwnerClass, c.ownerClass) << std::hex << c.offset;
        EXPECT_EQ(hit->Routine, c.routine) << std::hex << c.offset;
        EXPECT_EQ(hit->SourceLine, c.line) << std::hex << c.offset;
    }
}

TEST(LineTable, LinesIntoRoutineDependOnTheRoutineStart) {
    const std::string table = SampleTable();
    EXPECT_EQ(LookupLineTable(table, 0x110, Keys, Prologue(true))->LinesIntoRoutine, 4u);
    EXPECT_EQ(LookupLineTable(table, 0x110, Keys, Prologue(false))->LinesIntoRoutine, 5u);
    EXPECT_EQ(LookupLineTable(table, 0x120, Keys, Prologue(true))->LinesIntoRoutine, 0u);

    const auto unitCode = [](const char* routine) {
        return WriteLineTable({{"Unit1.pas", 0, 0x20, {{0, 5, routine}, {0x10, 8, ""}}}}, "");
    };
    const LineTableKeys plain{6020, "", true};
    const auto into = [&](const char* routine, bool prologue) {
        return LookupLineTable(unitCode(routine), 0x10, plain, Prologue(prologue))->LinesIntoRoutine;
    };
    EXPECT_EQ(into("Initialization", false), 3u);
    EXPECT_EQ(into("Finalization", true), 4u);
    EXPECT_EQ(into("Other", true), 3u);
    EXPECT_EQ(into("Other", false), 4u);
}

TEST(LineTable, EveryRecordFormRoundTrips) {
    // A fixed seed keeps the rows the same on every run. The steps lie on both sides of small and
    // large thresholds, with negative line steps, to reach each record form.
    std::mt19937 random(7);
    std::vector<LineRow> rows;
    uint32_t offset = 0x2000, line = 500;
    const uint32_t offsetSteps[] = {1, 8, 9, 32, 33, 128, 129, 4095, 4096, 65536, 65537, 200000};
    const int32_t lineSteps[] = {0, 1, 4, 5, 8, 9, 32, 33, -1, -3, 400, 40000, -30000};
    for (int i = 0; i < 400; ++i) {
        const bool newRoutine = random() % 4 == 0;
        rows.push_back({offset, line, newRoutine ? "C" + std::to_string(i % 3) + ".R" + std::to_string(i) : ""});
        offset += offsetSteps[random() % std::size(offsetSteps)];
        const int32_t lineStep = lineSteps[random() % std::size(lineSteps)];
        // When a negative step could take the line below zero, 40000 is added instead.
        line = lineStep < 0 && line < 40000u ? line + 40000 : line + lineStep;
    }
    // The first row gets a routine name, so every row has a routine to report.
    rows.front().routine = "First";
    const uint32_t size = offset - 0x2000;
    const std::string table = WriteLineTable({{"Big.cpp", 0x2000, size, rows}}, "k");
    const LineTableKeys keys{6020, "k", true};
    std::string routine;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].routine.empty()) routine = rows[i].routine;
        // The last row runs to the unit's end. Both the first and the last byte of each row are
        // probed.
        const uint32_t end = i + 1 < rows.size() ? rows[i + 1].offset : 0x2000 + size;
        for (uint32_t probe : {rows[i].offset, end - 1}) {
            const auto hit = LookupLineTable(table, probe, keys, Prologue(true));
            ASSERT_TRUE(hit) << i;
            ASSERT_EQ(hit->SourceLine, rows[i].line) << i;
            const size_t dot = routine.find('.');
            // Only the text after the dot is expected, because the part before it becomes the
            // owner class.
            ASSERT_EQ(hit->Routine, dot == std::string::npos ? routine : routine.substr(dot + 1)) << i;
        }
    }
}

TEST(LineTable, FourByteRecordWithFullOffsetFieldStepsByZero) {
    ByteWriter table;
    table.U32(1);
    table.U8(4);
    table.Bytes(std::string("\x71\x5d\x4c\x5d", 4));  // "Mapa" XOR-ed with the old name key
    table.U32(10);       // first line
    table.U32(0x40);     // start
    table.U32(0x10);     // size
    table.U32(4 + 1);    // record bytes
    table.U32(0xFFF00000 | (2 - 1) << 4 | 8 | 3);  // line +2, offset +0
    table.U8((0 << 6) | (3 << 1));                 // line +1, offset +4
    const LineTableKeys old{450, "", true};
    ByteWriter withPrefix;  // 404 < version < 500: a skipped block comes first
    withPrefix.U32(3);
    withPrefix.Bytes("xyz", 3);
    withPrefix.Bytes(table.Data());
    // With no reader, no code bytes are looked at.
    const auto first = LookupLineTable(withPrefix.Data(), 0x40, old, nullptr);
    ASSERT_TRUE(first);
    // The older format adds ".pas" to a unit name stored without an extension.
    EXPECT_EQ(first->UnitFile, "Mapa.pas");
    EXPECT_EQ(first->SourceLine, 12u) << "the empty range of the zero step is never hit";
    EXPECT_EQ(LookupLineTable(withPrefix.Data(), 0x44, old, nullptr)->SourceLine, 13u);
}

// This runtime's format stores whole file names, some without an extension;
// older formats stored Pascal unit names, which get theirs.
TEST(LineTable, UnitsWithoutExtensionGetOneOnlyInOlderFormats) {
    const std::string table = WriteLineTable({{"optional", 0x10, 0x10, {{0x10, 3, "Valor"}}}}, "");
    // With the version key at 6020 the name is kept as stored. At 6001 it gets ".pas".
    EXPECT_EQ(LookupLineTable(table, 0x10, {6020, "", true}, nullptr)->UnitFile, "optional");
    EXPECT_EQ(LookupLineTable(table, 0x10, {6001, "", true}, nullptr)->UnitFile, "optional.pas");
}

TEST(LineTable, WrongPasswordShowsStoredNames) {
    const std::string table = SampleTable();
    // With the wrong password and the flag false, names come back as "?" plus the base64 of their
    // stored enciphered bytes, and the unit name gets "?p". Such a name is not taken for a hidden
    // unit.
    const auto hit = LookupLineTable(table, 0x110, {6020, "errada", false}, Prologue(true));
    ASSERT_TRUE(hit);
    std::string storedUnit = "Main.cpp", storedClass = "TForm";
    EncipherBytes(storedUnit, "segredo");
    EncipherBytes(storedClass, "segredo");
    EXPECT_EQ(hit->UnitFile, "?p" + base::EncodeBase64(storedUnit));
    EXPECT_EQ(hit->OwnerClass, "?" + base::EncodeBase64(storedClass));
    EXPECT_EQ(hit->Routine.substr(0, 1), "?");
    EXPECT_FALSE(IsHiddenUnit(hit->UnitFile));
}

TEST(LineTable, DamagedTableRaises) {
    const std::string table = SampleTable();
    // Three bytes cut from the end make the lookup raise EReadError, rather than give a partial
    // answer.
    EXPECT_THROW(LookupLineTable(table.substr(0, table.size() - 3), 0x110, Keys, nullptr), EReadError);
}

// The index finds what reading the units in stored order finds: the first
// unit that covers the offset, even among overlapping and unsorted units,
// and the units before a damaged one.
TEST(LineTable, IndexAgreesWithTheStoredOrder) {
    // Units are stored unsorted. Dentro lies inside Largo and Vazio is empty. Largo is stored
    // before Dentro, so 0x145 answers Largo, and Vazio covers nothing.
    const std::string table = WriteLineTable({{"Tarde.cpp", 0x300, 0x20, {{0x300, 30, "Tarde"}}},
                                              {"Largo.cpp", 0x100, 0x100, {{0x100, 10, "Largo"}}},
                                              {"Dentro.cpp", 0x140, 0x10, {{0x140, 40, "Dentro"}}},
                                              {"Vazio.cpp", 0x1F0, 0, {}},
                                              {"Antes.cpp", 0x0F0, 0x20, {{0x0F0, 50, "Antes"}}}},
                                             "segredo");
    const LineTableIndex index(table, Keys);
    const struct {
        uint32_t offset;
        const char* unit;
    } cases[] = {{0x0EF, nullptr},      {0x0F0, "Antes.cpp"},  {0x100, "Largo.cpp"}, {0x10F, "Largo.cpp"},
                 {0x145, "Largo.cpp"},  {0x1FF, "Largo.cpp"},  {0x200, nullptr},     {0x31F, "Tarde.cpp"},
                 {0x320, nullptr}};
    for (const auto& c : cases) {
        const auto hit = LookupLineTable(table, index, c.offset, Keys, nullptr);
        ASSERT_EQ(hit.has_value(), c.unit != nullptr) << std::hex << c.offset;
        if (hit) {
            EXPECT_EQ(hit->UnitFile, c.unit) << std::hex << c.offset;
        }
    }

    // The last unit's records cut short: the units before it still answer.
    const std::string damaged = table.substr(0, table.size() - 2);
    // Antes is stored last, so its records are the ones cut short. 0x300 is answered from the
    // first unit, while 0x0F0 and 0x500, which no earlier unit covers, reach the damaged unit and
    // raise.
    const LineTableIndex damagedIndex(damaged, Keys);
    EXPECT_EQ(LookupLineTable(damaged, damagedIndex, 0x300, Keys, nullptr)->UnitFile, "Tarde.cpp");
    EXPECT_THROW(LookupLineTable(damaged, damagedIndex, 0x0F0, Keys, nullptr), EReadError);
    EXPECT_THROW(LookupLineTable(damaged, damagedIndex, 0x500, Keys, nullptr), EReadError);
}

TEST(HiddenUnits, CoverTheRuntimeOnly) {
    // The names are compared with letter case, so "linetable.cpp" is not hidden.
    EXPECT_TRUE(IsHiddenUnit("LineTable.cpp"));
    EXPECT_TRUE(IsHiddenUnit("ModuleOptions.h"));
    EXPECT_FALSE(IsHiddenUnit("MainForm.cpp"));
    EXPECT_FALSE(IsHiddenUnit("linetable.cpp"));
}

}  // namespace
