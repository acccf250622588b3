/*
 * Builds module data from the Windows build of the sample program and checks the line table the
 * runtime unpacks from it. For the sample's code, the table must give the same file and line as
 * LLVM's DWARF reader, with class and routine names split out. The debug info, the built block and
 * LLVM's context are made once and shared by every test of the suite. Other tests cover a wrong
 * password, a routine starting inside a line row, two early bytes of the block and the build
 * stamp.
 */
#include <gtest/gtest.h>
#include <llvm/DebugInfo/DWARF/DWARFContext.h>
#include <llvm/Object/ObjectFile.h>

#include "crash/config/LineTable.h"
#include "crash/config/LineTableWriter.h"
#include "crash/config/ModuleDataFormat.h"
#include "crash/config/NameCipher.h"
#include "tools/moduledata/ImageDebugInfo.h"
#include "tools/moduledata/LineTableBuilder.h"
#include "tools/moduledata/ModuleDataBuilder.h"

using namespace moduledata;

namespace {

// The sample program, built for Windows at -O2 by this build.
class BuiltSample : public testing::Test {
protected:
    static void SetUpTestSuite() {
        image = new ImageDebugInfo(ReadImageDebugInfo(LINE_SAMPLE_IMAGE));
        // Built with options text setting DialogKind to 3, a password and a stamp for time 0.
        // LineTableOf checks the first two back.
        data = new std::string(BuildModuleData(*image, "DialogKind = 3\n", "segredo", BuildStampOf(0)));
        auto binary = llvm::object::ObjectFile::createObjectFile(LINE_SAMPLE_IMAGE);
        ASSERT_TRUE(static_cast<bool>(binary));
        // Heap objects held in static pointers, so they outlive each test and serve the whole
        // suite.
        owner = new llvm::object::OwningBinary<llvm::object::ObjectFile>(std::move(*binary));
        dwarf = llvm::DWARFContext::create(*owner->getBinary()).release();
    }

    // The line table as the runtime unpacks it from the module data.
    static std::string LineTableOf(const std::string& block) {
        faultra::TFaultraModuleOptions options("");
        faultra::ModuleDataTarget target{options};
        faultra::ReadResourceBlock(
            faultra::ByteReader(block), target, false, [] { return std::string("segredo"); }, nullptr);
        EXPECT_TRUE(target.PasswordOk);
        EXPECT_EQ(options.DialogKind(), 3);
        return *target.LineTable;
    }

    static const Routine& RoutineNamed(const std::string& qualifiedName) {
        for (const Routine& routine : image->routines)
            if (routine.qualifiedName == qualifiedName) return routine;
        throw std::runtime_error("no routine " + qualifiedName);
    }

    static std::optional<faultra::LineTableHit> Lookup(const std::string& table, uint32_t address) {
        const faultra::CodeBytesReader code = [](uint32_t offset, uint8_t* bytes, size_t count) {
            const size_t at = offset;  // code offsets count from the code section's start
            // Reads past the end of the image's code fail instead of overrunning it.
            if (at + count > image->code.size()) return false;
            std::memcpy(bytes, image->code.data() + at, count);
            return true;
        };
        // Addresses become offsets from imageBase + 4096. With imageBase 0x400000, address
        // 0x401234 becomes 0x234.
        return faultra::LookupLineTable(table, address - image->imageBase - 4096, {6020, "segredo", true}, code);
    }

    // LLVM's inline chain at the address, innermost code first, the routine
    // that holds the code (with the line of the call in it) last.
    static llvm::DIInliningInfo InlineChain(uint32_t address) {
        return dwarf->getInliningInfoForAddress({address, llvm::object::SectionedAddress::UndefSection},
                                                {llvm::DILineInfoSpecifier::FileLineInfoKind::AbsoluteFilePath,
                                                 llvm::DILineInfoSpecifier::FunctionNameKind::None});
    }
    static llvm::DILineInfo LlvmLine(uint32_t address) {
        const llvm::DIInliningInfo chain = InlineChain(address);
        const uint32_t frames = chain.getNumberOfFrames();
        return frames ? chain.getFrame(frames - 1) : llvm::DILineInfo();
    }

    static inline ImageDebugInfo* image;
    static inline std::string* data;
    static inline llvm::object::OwningBinary<llvm::object::ObjectFile>* owner;
    static inline llvm::DWARFContext* dwarf;
};

// Takes everything after the last slash or backslash. With neither, npos + 1 wraps to 0 and the
// whole path is kept.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Code inlined from elsewhere (the string's header) is shown as the line of
// the call in the routine that holds it.
TEST_F(BuiltSample, EveryAddressOfTheSampleMatchesLlvmsLineOfTheRoutine) {
    const std::string table = LineTableOf(*data);
    const char* routines[] = {"sample::Accumulate", "sample::Ledger::Post", "sample::Ledger::Balance",
                              "sample::Checked",    "sample::Measure",      "main"};
    size_t checked = 0, inlinedFromOtherFiles = 0;
    for (const char* name : routines) {
        for (const auto& [begin, end] : RoutineNamed(name).ranges) {
            // Ranges are half-open, so every byte from begin up to end - 1 is looked up.
            for (uint32_t address = begin; address < end; ++address) {
                const llvm::DILineInfo expected = LlvmLine(address);
                const auto hit = Lookup(table, address);
                ASSERT_TRUE(hit) << name << " " << std::hex << address;
                // File names are compared without folders, since LLVM gives absolute paths.
                ASSERT_EQ(hit->UnitFile, BaseName(expected.FileName)) << name << " " << std::hex << address;
                ASSERT_EQ(hit->SourceLine, expected.Line) << name << " " << std::hex << address;
                EXPECT_EQ(hit->UnitFile, "LineSample.cpp") << name << " " << std::hex << address;
                ++checked;
                // Frame 0 is the innermost code. A file other than the sample there shows that
                // inlined code was really met.
                if (BaseName(InlineChain(address).getFrame(0).FileName) != "LineSample.cpp") ++inlinedFromOtherFiles;
            }
        }
    }
    // Requires at least 101 addresses, so the routines' ranges were not near empty.
    EXPECT_GT(checked, 100u);
    EXPECT_GT(inlinedFromOtherFiles, 0u) << "the sample inlines no code of another file";
}

TEST_F(BuiltSample, RoutinesResolveToClassRoutineAndLinesIntoIt) {
    const std::string table = LineTableOf(*data);
    const struct {
        const char* qualifiedName;
        const char* ownerClass;
        const char* routine;
    } cases[] = {
        {"sample::Accumulate", "", "Accumulate"},
        {"sample::Ledger::Post", "Ledger", "Post"},
        {"sample::Ledger::Balance", "Ledger", "Balance"},
        {"sample::Checked", "", "Checked"},
        {"sample::Measure", "", "Measure"},
        {"main", "", "main"},
    };
    for (const auto& c : cases) {
        const Routine& routine = RoutineNamed(c.qualifiedName);
        // The entry's own line, taken from LLVM, is the base that LinesIntoRoutine counts from.
        const uint32_t entryLine = LlvmLine(routine.entry).Line;
        for (const auto& [begin, end] : routine.ranges) {
            // Checks the first, middle and last address of each range. For begin 0x10 and end
            // 0x20, these are 0x10, 0x18 and 0x1F.
            for (uint32_t address : {begin, (begin + end) / 2, end - 1}) {
                const auto hit = Lookup(table, address);
                ASSERT_TRUE(hit);
                EXPECT_EQ(hit->OwnerClass, c.ownerClass) << c.qualifiedName << std::hex << " " << address;
                EXPECT_EQ(hit->Routine, c.routine) << c.qualifiedName << std::hex << " " << address;
                const uint32_t line = LlvmLine(address).Line;
                EXPECT_EQ(hit->LinesIntoRoutine, line > entryLine ? line - entryLine : 0)
                    << c.qualifiedName << std::hex << " " << address;
            }
        }
    }
}

TEST_F(BuiltSample, ColdPartAndLambdaAreNamedAfterTheirRoutine) {
    const std::string table = LineTableOf(*data);
    const Routine& checked = RoutineNamed("sample::Checked");
    // The __builtin_expect branch lies in a second range. Looking up its first address must still
    // name Checked.
    ASSERT_EQ(checked.ranges.size(), 2u) << "the unlikely branch has a part of its own";
    const auto cold = Lookup(table, checked.ranges[1].first);
    ASSERT_TRUE(cold);
    EXPECT_EQ(cold->Routine, "Checked");

    const Routine* lambda = nullptr;
    for (const Routine& routine : image->routines)
        if (routine.name.rfind("main::<lambda", 0) == 0) lambda = &routine;
    ASSERT_NE(lambda, nullptr);
    const auto hit = Lookup(table, lambda->entry);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Routine, lambda->name);
    EXPECT_EQ(hit->UnitFile, "LineSample.cpp");
    EXPECT_EQ(hit->SourceLine, LlvmLine(lambda->entry).Line);
}

TEST_F(BuiltSample, WrongPasswordShowsEncodedNames) {
    faultra::TFaultraModuleOptions options("");
    faultra::ModuleDataTarget target{options};
    // A password other than the one the block was built with, so PasswordOk must be false.
    faultra::ReadResourceBlock(
        faultra::ByteReader(*data), target, false, [] { return std::string("errada"); }, nullptr);
    EXPECT_FALSE(target.PasswordOk);
    const Routine& post = RoutineNamed("sample::Ledger::Post");
    const auto hit = faultra::LookupLineTable(*target.LineTable, post.entry - image->imageBase - 4096,
                                              {6020, "errada", false}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->UnitFile.substr(0, 2), "?p");
    EXPECT_EQ(hit->OwnerClass.substr(0, 1), "?");
    EXPECT_EQ(hit->Routine.substr(0, 1), "?");
}

// A line row may run on into the code of another routine (a cold part that
// starts with the line before it): that routine starts where its code does.
TEST(ModuleDataBuilder, RoutineStartingInsideALineRowStartsThere) {
    ImageDebugInfo image;
    image.imageBase = 0x400000;
    image.codeStart = 0x401000;
    image.codeEnd = 0x401100;
    image.code.assign(0x100, '\x90');
    image.rows = {{0x401000, 0x401010, "/src/a.h", 5}, {0x401010, 0x401020, "/src/a.h", 7}};
    image.routines = {{"", "First", "First", 0x401000, {{0x401000, 0x401008}}},
                      {"Other", "Second", "Other::Second", 0x401008, {{0x401008, 0x401020}}}};
    // Written with an empty password, matched by the empty password in the lookups below.
    const std::string table = faultra::WriteLineTable(BuildLineUnits(image), "");
    const struct {
        uint32_t offset;
        const char *ownerClass, *routine;
        uint32_t line;
    } cases[] = {{0x07, "", "First", 5},
                 {0x08, "Other", "Second", 5},
                 {0x0F, "Other", "Second", 5},
                 {0x10, "Other", "Second", 7}};
    for (const auto& c : cases) {
        const auto hit = faultra::LookupLineTable(table, c.offset, {6020, "", true}, nullptr);
        ASSERT_TRUE(hit) << c.offset;
        EXPECT_EQ(hit->UnitFile, "a.h");
        EXPECT_EQ(hit->OwnerClass, c.ownerClass) << c.offset;
        EXPECT_EQ(hit->Routine, c.routine) << c.offset;
        EXPECT_EQ(hit->SourceLine, c.line) << c.offset;
    }
}

// Bytes 14 and 15 of the block, which the leak tracker reads before anything
// else is up: the leak flags, and whether a library follows the main
// program's.
TEST_F(BuiltSample, EarlyLeakBytesCarryTheFlagsAndTheMainProgramChoice) {
    const struct {
        const char* options;
        bool leaksOfMainProgram;
        uint8_t flags, follows;
    } cases[] = {{"", false, 0x1E, 0}, {"LeakFlags = 0x11\n", false, 0x11, 0}, {"LeakFlags = 0x11\n", true, 0x11, 1}};
    for (const auto& c : cases) {
        const std::string block = BuildModuleData(*image, c.options, "", BuildStampOf(0), c.leaksOfMainProgram);
        ASSERT_GT(block.size(), 16u);
        EXPECT_EQ(static_cast<uint8_t>(block[14]), c.flags) << c.options << c.leaksOfMainProgram;
        EXPECT_EQ(static_cast<uint8_t>(block[15]), c.follows) << c.options << c.leaksOfMainProgram;
    }
}

TEST(ModuleDataBuilder, BuildStampIsADayCount) {
    const auto stamp = BuildStampOf(86400 * 2 + 43200);  // 1970-01-03 12:00
    double days;
    std::memcpy(&days, stamp.data(), 8);
    // 216000 seconds are 2.5 days, so the stamp is a double day count offset by 25569 days from
    // the Unix epoch.
    EXPECT_DOUBLE_EQ(days, 25571.5);
}

}  // namespace
