/*
 * Checks the module data the build embeds in a program. It checks that the fixed routine slots
 * point at the runtime's methods, and that the running test program's line table resolves its own
 * functions and methods to file, class, routine and line. It also loads a separately built program
 * image only as data and reads its options, texts and a line table entry. Both the live lookup and
 * the image lookup measure code offsets from the module handle plus 4096, so the two paths use the
 * same offset base.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "crash/config/LineTable.h"
#include "crash/config/ModuleData.h"
#include "rtl/Application.h"
#include "rtl/ProcessorExceptions.h"

using namespace faultra;

namespace {

// Copies the first pointer-sized bytes of a method pointer into a plain address, because a pointer
// to member cannot be cast to void*. The result is compared with the addresses the module data
// records.
template <typename Method>
void* CodeOf(Method method) {
    void* address;
    std::memcpy(&address, &method, sizeof address);
    return address;
}

// The build wrote this program's own module data into it.
TEST(OwnModuleData, WellKnownRoutinesAreTheRtlOnes) {
    EXPECT_EQ(FindWellKnownRoutine(0), CodeOf(&rtl::Application::HandleException));
    EXPECT_EQ(FindWellKnownRoutine(1), CodeOf(&rtl::Application::ShowException));
    EXPECT_EQ(FindWellKnownRoutine(14), reinterpret_cast<void*>(&rtl::InstallProcessorExceptionMapping));
    EXPECT_EQ(FindWellKnownRoutine(15), reinterpret_cast<void*>(&rtl::RemoveProcessorExceptionMapping));
    EXPECT_EQ(FindWellKnownRoutine(11), nullptr) << "this rtl has no such routine";
}

// __LINE__ + 1 is the line of the next declaration, so the line table must report the line where
// ResolvedHere begins.
constexpr uint32_t ResolvedHereLine = __LINE__ + 1;
// noinline and the tick-count term keep this a real, separately placed function whose address can
// be looked up.
__attribute__((noinline)) int ResolvedHere(int value) { return value * 7 + static_cast<int>(GetTickCount() % 3); }

// Turns an absolute address into an offset from the module handle plus 4096 and asks the loaded
// line table about it. The reader lets the lookup copy bytes straight from the running image at
// such offsets and never reports failure; a miss gives a default-constructed hit.
LineTableHit Resolve(const ModuleDataTarget& data, const void* address) {
    const char* code = reinterpret_cast<const char*>(GetModuleHandleA(nullptr)) + 4096;
    const uint32_t offset = static_cast<uint32_t>(static_cast<const char*>(address) - code);
    const auto readCode = [code](uint32_t at, uint8_t* bytes, size_t count) {
        std::memcpy(bytes, code + at, count);
        return true;
    };
    const auto hit =
        LookupLineTable(*data.LineTable, offset, {data.DataVersion, data.DataPassword, data.PasswordOk}, readCode);
    return hit ? *hit : LineTableHit{};
}

TEST(OwnModuleData, LineTableResolvesThisProgram) {
    EXPECT_TRUE(HasUsableData(GetModuleHandleA(nullptr)));
    TFaultraModuleOptions options("");
    ModuleDataTarget record(options);
    ASSERT_TRUE(LoadModuleData(GetModuleHandleA(nullptr), record));
    EXPECT_EQ(record.DataVersion, 6020);
    EXPECT_TRUE(record.PasswordOk);
    ASSERT_TRUE(record.LineTable);
    // Calls the function so it stays in the program. Value 1 gives 7 plus a tick remainder of 0 to
    // 2, so 7 to 9, and dividing by 7 gives 1 in every case.
    EXPECT_EQ(ResolvedHere(1) / 7, 1);

    const LineTableHit here = Resolve(record, reinterpret_cast<const void*>(&ResolvedHere));
    EXPECT_EQ(here.UnitFile, "OwnModuleDataTest.cpp");
    EXPECT_EQ(here.OwnerClass, "");
    EXPECT_EQ(here.Routine, "ResolvedHere");
    EXPECT_EQ(here.SourceLine, ResolvedHereLine);
    // Zero because the address looked up is the routine's first instruction.
    EXPECT_EQ(here.LinesIntoRoutine, 0u);

    const LineTableHit method = Resolve(record, CodeOf(&rtl::Application::ShowException));
    EXPECT_EQ(method.UnitFile, "Application.cpp");
    EXPECT_EQ(method.OwnerClass, "Application");
    EXPECT_EQ(method.Routine, "ShowException");
}

// Mendora.exe as the build leaves it: its module data holds the program's
// own options and a line table of its code.
TEST(OwnModuleData, MendoraCarriesItsOptionsAndLineTable) {
    // Loaded as a data file, so none of its code runs and only its resources are read.
    HMODULE mendora = LoadLibraryExA(MENDORA_IMAGE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(mendora, nullptr) << MENDORA_IMAGE;
    auto resource = DataResourceBytes(mendora);
    ASSERT_TRUE(resource);
    TFaultraModuleOptions options("");
    ModuleDataTarget target{options};
    ReadResourceBlock(
        *resource, target, false, [] { return std::string(); }, nullptr);
    // The routine entry is looked up before FreeLibrary releases the image.
    const auto HandleException = FindRoutineEntry(*resource, 0);
    FreeLibrary(mendora);

    EXPECT_EQ(target.DataVersion, 6020);
    EXPECT_TRUE(target.PasswordOk);
    EXPECT_TRUE(options.SpareFlag());
    EXPECT_FALSE(options.FreezeDetection());
    EXPECT_EQ(options.FreezeTimeoutSecs(), 1u);
    // Only these two bits may be set; any other behaviour bit makes the mask differ.
    EXPECT_EQ(options.BehaviourFlags(), (1 << MainModuleRule) | (1 << ClipboardOnSendFailure));
    EXPECT_EQ(options.DialogKind(), 2);
    EXPECT_TRUE(options.SaveLog());
    EXPECT_EQ(options.MailDelivery(), 0);
    EXPECT_EQ(options.WebDelivery(), 0);
    EXPECT_EQ(options.Filters().Count(), 0);
    EXPECT_EQ(options.TextsLanguage(), "");
    EXPECT_EQ(options.RawText(3), "Ocorreu um erro");
    EXPECT_EQ(options.RawText(156), "O Mendora parece estar travado.");
    // Brazilian Portuguese, as every other text of the program: none of the
    // European forms the texts once had.
    for (int i = 0; i < 158; ++i) {
        std::string text = options.RawText(i);
        // Lower-cased byte by byte so that capitalised forms also match the fragments below.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* european : {"ecrã", "utilizador", "registo", "controlo", "libertad", "operativo", "contacte",
                                     "incómodo", "estava a ", "a procurar", "a enviar", "a ligar", "desligad"})
            EXPECT_EQ(text.find(european), std::string::npos) << "text " << i << ": " << text;
    }

    ASSERT_TRUE(HandleException);
    ASSERT_TRUE(target.LineTable);
    // Subtracting 4096 puts the recorded entry on the same offset base that Resolve uses. No
    // reader is passed, so the lookup gets no code bytes.
    const auto hit = LookupLineTable(*target.LineTable, *HandleException - 4096, {6020, "", true}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->UnitFile, "Application.cpp");
    EXPECT_EQ(hit->OwnerClass, "Application");
    EXPECT_EQ(hit->Routine, "HandleException");
    EXPECT_GT(hit->SourceLine, 0u);
}

}  // namespace
