/*
 * Checks the register, stack and memory dumps and the assembler listing built for a report.
 * CodePages commits three pages, makes the first unreadable and fills the other two with nop
 * bytes. Tests can then place data and single instructions in readable code and point the builders
 * just before an unreadable page. The output is split into CR LF lines and compared row by row,
 * including where the listing starts and stops, which line is marked, and which names it adds.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/report/cpu/AssemblerPart.h"
#include "crash/report/cpu/CpuPart.h"

namespace {

// A piece without CR LF fails the test and ends the split.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The CONTEXT fields used below are the x86 ones, so pointers fit in the 32 bits the builders
// take.
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Three pages: an unreadable one, then two of code.
class CodePages {
public:
    CodePages() {
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 3 * kPage, MEM_COMMIT, PAGE_EXECUTE_READWRITE));
        DWORD old = 0;
        // Reads a few bytes below code() land on this page and fail, which the unreadable-memory
        // cases rely on.
        VirtualProtect(base_, kPage, PAGE_NOACCESS, &old);
        std::memset(code(), 0x90, 2 * kPage);  // nop
    }
    ~CodePages() { VirtualFree(base_, 0, MEM_RELEASE); }
    uint8_t* code() const { return base_ + kPage; }

    static constexpr size_t kPage = 4096;

private:
    uint8_t* base_;
};

class CpuPartTest : public testing::Test {
protected:
    faultra::TFaultraModuleOptions options_{"Mendora.exe"};
    CodePages pages_;
};

// The dump puts 16 stack words beside 16 rows of 16 memory bytes. An 18-character stack cell, 3
// spaces and a 75-character memory row make 96 characters, and 9 heading lines plus 16 rows make
// 25 lines.
TEST_F(CpuPartTest, RegistersAndTheCombinedDump) {
    CONTEXT context{};
    context.Eax = 0x1;
    context.Ebx = 0x22;
    context.Ecx = 0x333;
    context.Edx = 0x4444;
    context.Edi = 0xDEADBEEF;
    context.Esi = 0xA;
    context.Esp = 0x0012FF40;
    context.Eip = 0x00401A2B;
    uint32_t stack[16];
    for (uint32_t i = 0; i < 16; ++i) stack[i] = 0x11111111u * i;
    uint8_t* memory = pages_.code();
    for (int i = 0; i < 256; ++i) memory[i] = static_cast<uint8_t>(i);

    const std::vector<std::string> lines =
        Lines(faultra::BuildCpuPart(&context, AddressOf(stack), AddressOf(memory), options_));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "Registers:");
    EXPECT_EQ(lines[1], std::string(29, '-'));
    EXPECT_EQ(lines[2], "EAX: 00000001   EDI: DEADBEEF");
    EXPECT_EQ(lines[3], "EBX: 00000022   ESI: 0000000A");
    EXPECT_EQ(lines[4], "ECX: 00000333   ESP: 0012FF40");
    EXPECT_EQ(lines[5], "EDX: 00004444   EIP: 00401A2B");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Stack:               Memory Dump:");
    EXPECT_EQ(lines[8], std::string(18, '-') + "   " + std::string(75, '-'));
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "%08X: 33333333   %08X: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?",
                  AddressOf(stack + 3), AddressOf(memory + 48));
    // Row 3 holds stack word 3, 0x33333333, and bytes 48 to 63, whose characters are 0 through ?.
    EXPECT_EQ(lines[9 + 3], expected);
    // Byte 0x7F is not printable, so its character shows as a dot.
    EXPECT_EQ(lines[9 + 7].substr(31), "70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~.");
    for (size_t i = 9; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 96u);
}

// A copy of the stack taken before the stack changed is shown at the
// addresses its words had on the thread's stack.
TEST_F(CpuPartTest, AStackCopyIsShownAtTheThreadsAddresses) {
    uint32_t copy[16];
    for (uint32_t i = 0; i < 16; ++i) copy[i] = 0x11111111u * i;
    uint8_t* memory = pages_.code();
    // The first argument labels the copy's words. Row 15 is 0x0012FF40 + 15 × 4 = 0x0012FF7C and
    // holds 15 × 0x11111111 = 0xFFFFFFFF. Only the 16 rows are returned, with no headings.
    const std::vector<std::string> lines =
        Lines(faultra::BuildStackDump(0x0012FF40, AddressOf(memory), AddressOf(copy)));
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].substr(0, 18), "0012FF40: 00000000");
    EXPECT_EQ(lines[15].substr(0, 18), "0012FF7C: FFFFFFFF");
    const uint32_t unreadable = AddressOf(pages_.code() - 16);
    EXPECT_EQ(faultra::BuildStackDump(0x0012FF40, AddressOf(memory), unreadable), "") << "the copy must be readable";
}

TEST_F(CpuPartTest, WithoutContextOrReadableMemory) {
    uint32_t stack[16] = {};
    const std::vector<std::string> lines =
        Lines(faultra::BuildCpuPart(nullptr, AddressOf(stack), AddressOf(pages_.code()), options_));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[2], "EAX: ????       EDI: ????    ");
    EXPECT_EQ(lines[5], "EDX: ????       EIP: ????    ");

    const uint32_t unreadable = AddressOf(pages_.code() - 16);
    // The two-argument form returns nothing when either start address is unreadable.
    EXPECT_EQ(faultra::BuildStackDump(AddressOf(stack), unreadable), "");
    EXPECT_EQ(faultra::BuildStackDump(unreadable, AddressOf(pages_.code())), "");
    // Only 255 bytes remain before the allocation ends, one short of the 256 the memory dump
    // covers.
    const uint32_t lastBytes = AddressOf(pages_.code() + 2 * CodePages::kPage - 255);
    EXPECT_EQ(faultra::BuildStackDump(AddressOf(stack), lastBytes), "") << "256 bytes must be readable";
}

// Ten nops before, the marked ret and ten instructions after make 21 lines. A ret at the raise
// address itself does not end the listing.
TEST_F(CpuPartTest, AssemblerKeepsTenInstructionsBeforeTheRaiseAddress) {
    uint8_t* code = pages_.code();
    const uint32_t raise = AddressOf(code + 200);
    code[200] = 0xC3;  // ret: marked, and the listing goes on past it
    const faultra::AssemblerSection part = faultra::BuildAssemblerPart(raise, {}, options_);
    const std::vector<std::string> lines = Lines(part.listing);
    ASSERT_EQ(lines.size(), 21u) << part.listing;
    char marked[64];
    std::snprintf(marked, sizeof marked, "%08X  ret  ; <-- EXCEPTION", raise);
    EXPECT_EQ(lines[10], marked);
    char first[32];
    std::snprintf(first, sizeof first, "%08X  nop", raise - 10);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(part.heading, "Assembler Information:\r\n" + std::string(lines[10].size(), '-'));
}

TEST_F(CpuPartTest, AssemblerStartsAtTheFirstReadableByteAndStopsAtAReturnAfterTheFault) {
    uint8_t* code = pages_.code();
    code[3] = 0xC3;  // before the fault: no stop
    code[9] = 0xC2;  // ret 8, after it: the last line
    code[10] = 0x08;
    code[11] = 0x00;
    const faultra::AssemblerSection part = faultra::BuildAssemblerPart(AddressOf(code + 5), {}, options_);
    const std::vector<std::string> lines = Lines(part.listing);
    ASSERT_EQ(lines.size(), 10u) << part.listing;
    char first[32];
    std::snprintf(first, sizeof first, "%08X  nop", AddressOf(code));
    EXPECT_EQ(lines[0], first);
    EXPECT_NE(lines[5].find("<-- EXCEPTION"), std::string::npos);
    EXPECT_NE(lines[9].find("ret"), std::string::npos);
}

// Two bytes below code() is the unreadable page, so heading and listing are both empty.
TEST_F(CpuPartTest, AssemblerOfUnreadableCodeIsEmpty) {
    const faultra::AssemblerSection part = faultra::BuildAssemblerPart(AddressOf(pages_.code() - 2), {}, options_);
    EXPECT_EQ(part.heading, "");
    EXPECT_EQ(part.listing, "");
}

TEST_F(CpuPartTest, AssemblerNamesRoutinesLinesAndStrings) {
    uint8_t* code = pages_.code();
    char* text = reinterpret_cast<char*>(code + 1024);
    std::memset(text, 'A', 32);  // 32 characters, no zero among them
    text[32] = '\0';
    const uint32_t textAddress = AddressOf(text);
    uint8_t* at = code + 100;
    at[0] = 0xB8;  // mov eax, imm32
    std::memcpy(at + 1, &textAddress, 4);
    const uint32_t raise = AddressOf(at);
    const uint32_t routineStart = raise - 4;
    uint8_t* call = at + 5;  // call routineStart, after the fault
    call[0] = 0xE8;
    const int32_t displacement = static_cast<int32_t>(routineStart - AddressOf(call + 5));
    std::memcpy(call + 1, &displacement, 4);

    faultra::AddressNames names;
    names.resolve = [routineStart, raise](uint32_t address) {
        auto entry = std::make_unique<faultra::TFaultraStackEntry>();
        entry->Kind = faultra::kKindLine;
        entry->UnitFile.assign(address < routineStart ? "Abrir.cpp" : "Caixa.cpp");
        entry->OwnerClass.assign("TCaixa");
        entry->Routine.assign(address < routineStart ? "Abrir" : "Fechar");
        entry->SourceLine = address < routineStart ? 9 : address < raise ? 10 : 11;
        entry->LinesIntoRoutine = address < raise ? 0 : 1;
        return entry;
    };
    const std::vector<std::string> lines = Lines(faultra::BuildAssemblerPart(raise, names, options_).listing);
    ASSERT_GE(lines.size(), 10u);
    // With names, the listing starts at the routine's start, raise - 4. It opens with a
    // unit.class.routine heading (the unit without its extension) and then four nops. A new line
    // in the same routine adds a lone semicolon and a heading with only the line and offset.
    EXPECT_EQ(lines[0], "; Caixa.TCaixa.Fechar (Line=10 - Offset=0)");
    EXPECT_EQ(lines[1], "; " + std::string(lines[0].size() - 2, '-'));
    EXPECT_EQ(lines[2].substr(10, 3), "nop");
    EXPECT_EQ(lines[6], ";");
    EXPECT_EQ(lines[7], "; (Line=11 - Offset=1)");
    EXPECT_EQ(lines[8], "; " + std::string(lines[7].size() - 2, '-'));
    const std::string& marked = lines[9];
    // The immediate pointing at readable text is shown quoted and followed by ..., and the call
    // shows its target's resolved name.
    EXPECT_NE(marked.find("'" + std::string(32, 'A') + "'..."), std::string::npos) << marked;
    EXPECT_NE(marked.find("; <-- EXCEPTION"), std::string::npos) << marked;
    ASSERT_GE(lines.size(), 11u);
    EXPECT_NE(lines[10].find("call    Caixa.TCaixa.Fechar"), std::string::npos) << lines[10];
    EXPECT_EQ(lines.size(), 20u) << "ten instructions after the fault";
}

}  // namespace
