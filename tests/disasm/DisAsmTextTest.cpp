/*
 * Table-driven tests of the disassembler's text output at a fixed origin. Decode copies each
 * case's bytes to the end of a readable page that is followed by an unreadable one, so any
 * over-read faults. ExpectTexts then checks both the formatted line and that the reported size
 * equals the byte count. The namer tests install the five callbacks on a TDisAsm, with UserValue
 * pointing at a log. They check the arguments each callback receives and that the returned names
 * reach the text literally.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GuardedBuffer.h"
#include "crash/debuginfo/disasm/DisAsm.h"

namespace {

using testsupport::GuardedBuffer;
using Bytes = std::vector<std::uint8_t>;
// Every case is decoded at this address, and relative targets in the expected texts are computed
// from it. For example, E8 FB 0F 00 00 ends at $401005, and adding $FFB gives $402000.
constexpr std::uint32_t Origin = 0x401000;

// Every instruction is decoded from exactly its own bytes, against a page
// that faults: a decoder that reads one byte too many fails here.
faultra::DisAsmResult Decode(const faultra::TDisAsm& disasm, const Bytes& bytes) {
    // One buffer serves the whole process: each Place overwrites the previous bytes at the page
    // end, so a returned pointer is only good until the next Decode.
    static GuardedBuffer buffer;
    return disasm.Disassemble(buffer.Place(bytes), bytes.size(), Origin);
}

// One expectation: the exact bytes of a single instruction and the line they must produce; the
// byte count doubles as the size the decoder must report.
struct Case {
    Bytes bytes;
    const char* text;
};

void ExpectTexts(const std::vector<Case>& cases) {
    const faultra::TDisAsm disasm;
    for (const Case& c : cases) {
        const faultra::DisAsmResult result = Decode(disasm, c.bytes);
        // The first byte and the length identify a failing row among messages that otherwise look
        // alike.
        EXPECT_EQ(result.Text, c.text) << "bytes[0]=" << int(c.bytes[0]) << " length " << c.bytes.size();
        // Size must equal the whole byte count: a shorter result would leave bytes that start a
        // wrong next line in a listing.
        EXPECT_EQ(result.Size, c.bytes.size()) << c.text;
    }
}

TEST(DisAsmText, ReferenceInstructions) {
    ExpectTexts({
        {{0x8B, 0x45, 0xFC}, "mov     eax, [ebp-$04]"},
        {{0xC7, 0x45, 0xFC, 0x00, 0x00, 0x00, 0x00}, "mov     dword ptr [ebp-$04], $00000000"},
        {{0x0F, 0xB6, 0x03}, "movzx   eax, byte ptr [ebx]"},
        {{0x66, 0x8B, 0xC8}, "mov     cx, ax"},
    });
}

// Undefined encodings print as a DB line of every byte consumed, then "//", then for group rows
// whatever operand text was decoded before the row turned out undefined.
TEST(DisAsmText, UndefinedOpcodesListTheBytesRead) {
    ExpectTexts({
        {{0x0F, 0x04}, "DB      $0F, $04  //"},
        {{0xD6}, "DB      $D6  //"},
        {{0xD9, 0xD1}, "DB      $D9, $D1  //"},
        // A group row that is undefined still shows what its operands decoded to.
        {{0xFE, 0x10}, "DB      $FE, $10  //       byte ptr [eax]"},
        {{0xF3, 0x0F, 0x04}, "DB      $F3, $0F, $04  //"},
    });
}

// Later instructions are not named, but a wrong length would shift every
// line after them: their operand and immediate bytes belong to the data line.
TEST(DisAsmText, LaterInstructionsAreDataOfTheirFullLength) {
    // The last two rows keep C4 and C5 as LES and LDS because their next byte has a memory ModRM
    // (mod below 3); in each VEX row above, that byte has mod 3.
    ExpectTexts({
        // movaps xmm0, [ebp-16]; SSE2 movdqa behind 66 in an MMX row
        {{0x0F, 0x28, 0x45, 0xF0}, "DB      $0F, $28, $45, $F0  //"},
        {{0x66, 0x0F, 0x6F, 0x44, 0x24, 0x10}, "DB      $66, $0F, $6F, $44, $24, $10  //"},
        // movdqu, and pslldq xmm3, 4 in the MMX shift group
        {{0xF3, 0x0F, 0x7F, 0x05, 0x00, 0x10, 0x40, 0x00}, "DB      $F3, $0F, $7F, $05, $00, $10, $40, $00  //"},
        {{0x66, 0x0F, 0x73, 0xFB, 0x04}, "DB      $66, $0F, $73, $FB, $04  //"},
        // pshufd with its immediate; extrq with two
        {{0x66, 0x0F, 0x70, 0xD2, 0xFF}, "DB      $66, $0F, $70, $D2, $FF  //"},
        {{0x66, 0x0F, 0x78, 0xC0, 0x08, 0x10}, "DB      $66, $0F, $78, $C0, $08, $10  //"},
        // pshufb (0F 38) and palignr (0F 3A, immediate)
        {{0x66, 0x0F, 0x38, 0x00, 0xC1}, "DB      $66, $0F, $38, $00, $C1  //"},
        {{0x66, 0x0F, 0x3A, 0x0F, 0x4C, 0x24, 0x08, 0x04}, "DB      $66, $0F, $3A, $0F, $4C, $24, $08, $04  //"},
        // VEX: rorx (map 3, immediate), andn (map 2), vzeroupper, vpxor with a displacement
        {{0xC4, 0xE3, 0x7B, 0xF0, 0xAC, 0x24, 0xF0, 0x00, 0x00, 0x00, 0x1F},
         "DB      $C4, $E3, $7B, $F0, $AC, $24, $F0, $00, $00, $00, $1F  //"},
        {{0xC4, 0xE2, 0x60, 0xF2, 0xEF}, "DB      $C4, $E2, $60, $F2, $EF  //"},
        {{0xC5, 0xF8, 0x77}, "DB      $C5, $F8, $77  //"},
        {{0xC5, 0xF1, 0xEF, 0x40, 0x20}, "DB      $C5, $F1, $EF, $40, $20  //"},
        // xgetbv and rdtscp are register forms of 0F 01, where sgdt..lidt and invlpg take memory
        {{0x0F, 0x01, 0xD0}, "DB      $0F, $01, $D0  //"},
        {{0x0F, 0x01, 0xF9}, "DB      $0F, $01, $F9  //"},
        // padlock xcrypt-ecb behind its repeat prefix; fxsave in group 15
        {{0xF3, 0x0F, 0xA7, 0xC8}, "DB      $F3, $0F, $A7, $C8  //"},
        {{0x0F, 0xAE, 0x80, 0x00, 0x02, 0x00, 0x00}, "DB      $0F, $AE, $80, $00, $02, $00, $00  //"},
        // undefined group rows without an operand tail, and a float memory form
        {{0xFF, 0x7D, 0x08}, "DB      $FF, $7D, $08  //"},
        {{0xD9, 0x4D, 0xFC}, "DB      $D9, $4D, $FC  //"},
        // LES and LDS still load from memory
        {{0xC4, 0x45, 0x08}, "les     eax, [ebp+$08]"},
        {{0xC5, 0x1E}, "lds     ebx, [esi]"},
    });
}

// An 8-bit displacement prints with a sign ([ebx+ecx*8-$80]), while a 32-bit one prints as
// unsigned hex ([ebp+$FFFFFEFC]). The moffs forms A1 and A2 carry a size keyword even beside a
// register.
TEST(DisAsmText, MemoryOperands) {
    ExpectTexts({
        {{0x8B, 0x04, 0x85, 0x00, 0x10, 0x40, 0x00}, "mov     eax, [$401000+eax*4]"},
        {{0x8B, 0x44, 0x24, 0x04}, "mov     eax, [esp+$04]"},
        {{0x8B, 0x4C, 0xCB, 0x80}, "mov     ecx, [ebx+ecx*8-$80]"},
        {{0x8D, 0x74, 0x26, 0x00}, "lea     esi, [esi+$00]"},
        {{0x8B, 0x80, 0x00, 0x10, 0x00, 0x00}, "mov     eax, [eax+$1000]"},
        {{0x8B, 0x85, 0xFC, 0xFE, 0xFF, 0xFF}, "mov     eax, [ebp+$FFFFFEFC]"},
        {{0x89, 0x1D, 0x34, 0x12, 0x00, 0x00}, "mov     [$1234], ebx"},
        {{0x80, 0x7D, 0x08, 0x05}, "cmp     byte ptr [ebp+$08], $05"},
        {{0x66, 0xC7, 0x00, 0x34, 0x12}, "mov     word ptr [eax], $1234"},
        {{0x26, 0x8B, 0x00}, "mov     eax, es:[eax]"},
        {{0x64, 0xA1, 0x18, 0x00, 0x00, 0x00}, "mov     eax, dword ptr fs:[$0018]"},
        {{0xA2, 0x00, 0x20, 0x40, 0x00}, "mov     byte ptr [$402000], al"},
        {{0x0F, 0xBF, 0x46, 0x02}, "movsx   eax, word ptr [esi+$02]"},
        {{0x0F, 0x90, 0xC0}, "seto    al"},
        {{0x8D, 0x04, 0x40}, "lea     eax, [eax+eax*2]"},
    });
}

// Prefix 67 switches to 16-bit ModRM: base/index pairs such as bp+si replace the SIB byte, and mod
// 0 with r/m 6 is a bare 16-bit displacement, so 67 8B 06 34 12 takes five bytes.
TEST(DisAsmText, SixteenBitAddressing) {
    ExpectTexts({
        {{0x67, 0x8B, 0x47, 0x02}, "mov     eax, [bx+$02]"},
        {{0x67, 0x8B, 0x42, 0xFE}, "mov     eax, [bp+si-$02]"},
        {{0x67, 0x8B, 0x06, 0x34, 0x12}, "mov     eax, [$1234]"},
        {{0x67, 0x8B, 0x87, 0x34, 0x12}, "mov     eax, [bx+$1234]"},
        {{0x67, 0xA1, 0x34, 0x12}, "mov     eax, dword ptr [$1234]"},
    });
}

// Prefix 66 changes both the register width and the mnemonic's size letter: 98 is cwde but 66 98
// is cbw, and A5 is movsd but 66 A5 is movsw.
TEST(DisAsmText, OperandSizeAndSizeLetters) {
    ExpectTexts({
        {{0x98}, "cwde"},
        {{0x66, 0x98}, "cbw"},
        {{0x99}, "cdq"},
        {{0x66, 0x99}, "cwd"},
        {{0x66, 0x50}, "push    ax"},
        {{0xA5}, "movsd"},
        {{0x66, 0xA5}, "movsw"},
        {{0x60}, "pushad"},
        {{0x66, 0xB8, 0x34, 0x12}, "mov     ax, $1234"},
        {{0x91}, "xchg    eax, ecx"},
    });
}

// Sign-extended 8-bit immediates print with an explicit sign (+$1C, -$10), full-width ones as
// unsigned hex padded to their size, and the D1 shift-by-one prints a literal 1.
TEST(DisAsmText, Immediates) {
    ExpectTexts({
        {{0x68, 0x78, 0x56, 0x34, 0x12}, "push    $12345678"},
        {{0x6A, 0xFF}, "push    -$01"},
        {{0x83, 0xEC, 0x1C}, "sub     esp, +$1C"},
        {{0x83, 0xE4, 0xF0}, "and     esp, -$10"},
        {{0x6B, 0xC0, 0xF6}, "imul    eax, eax, -$0A"},
        {{0x69, 0xC0, 0x10, 0x27, 0x00, 0x00}, "imul    eax, eax, $00002710"},
        {{0xC8, 0x10, 0x00, 0x01}, "enter   $0010, $01"},
        {{0xC2, 0x08, 0x00}, "ret     $0008"},
        {{0xC1, 0xF8, 0x04}, "sar     eax, $04"},
        {{0xD1, 0xE0}, "shl     eax, 1"},
        {{0xD3, 0xE8}, "shr     eax, cl"},
        {{0x0F, 0xA4, 0xC2, 0x03}, "shld    edx, eax, $03"},
    });
}

// Group opcodes pick the mnemonic from the ModRM reg field. Only some rows, such as test under F6
// and F7, add an immediate tail, and 0F C7 means cmpxchg8b in memory form but rdrand in register
// form.
TEST(DisAsmText, GroupsAndTheirOperandTails) {
    ExpectTexts({
        {{0xF7, 0x45, 0x08, 0x01, 0x00, 0x00, 0x00}, "test    dword ptr [ebp+$08], $00000001"},
        {{0xF6, 0xC1, 0x80}, "test    cl, $80"},
        {{0xF7, 0xD8}, "neg     eax"},
        {{0xF7, 0x7D, 0xF8}, "idiv    dword ptr [ebp-$08]"},
        {{0xFF, 0x15, 0x00, 0x20, 0x40, 0x00}, "call    dword ptr [$402000]"},
        {{0xFF, 0x24, 0x85, 0x00, 0x20, 0x40, 0x00}, "jmp     dword ptr [$402000+eax*4]"},
        {{0xFF, 0x6D, 0x00}, "jmp     far [ebp+$00]"},
        {{0xFF, 0x30}, "push    dword ptr [eax]"},
        {{0xFE, 0xC8}, "dec     al"},
        {{0x0F, 0xBA, 0xE0, 0x1F}, "bt      eax, $1F"},
        {{0x0F, 0x01, 0x05, 0x00, 0x20, 0x40, 0x00}, "sgdt    [$402000]"},
        {{0x0F, 0x01, 0xE0}, "smsw    ax"},
        {{0x0F, 0x00, 0xC8}, "str     ax"},
        {{0x0F, 0xC7, 0x0E}, "cmpxchg8b qword ptr [esi]"},
        {{0x0F, 0xC7, 0xF0}, "rdrand  eax"},
    });
}

// Repeat and lock prefixes take the first column, with the instruction after them. Prefix 66 and
// segment overrides do not; they change the operand width and the memory operand instead.
TEST(DisAsmText, PrefixesJoinTheirInstruction) {
    ExpectTexts({
        {{0xF3, 0xA5}, "rep     movsd"},
        {{0xF3, 0x66, 0xAB}, "rep     stosw"},
        {{0xF2, 0xAE}, "repne   scasb"},
        {{0xF0, 0x0F, 0xC1, 0x02}, "lock    xadd    [edx], eax"},
        {{0xF0, 0x83, 0x00, 0x01}, "lock    add     dword ptr [eax], +$01"},
        {{0x66, 0x2E, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},
         "nop     word ptr cs:[eax+eax+$0000]"},
    });
}

// Each rel8 or rel32 is added to the address after the instruction: 74 FE ends at $401002, and -2
// gives $401000. With 66 the target is cut to 16 bits: 66 E9 00 10 ends at $401004, plus $1000 is
// $402004, printed as $2004.
TEST(DisAsmText, RelativeTargetsAreAbsolute) {
    ExpectTexts({
        {{0xE8, 0xFB, 0x0F, 0x00, 0x00}, "call    $402000"},
        {{0xE9, 0xF6, 0xFF, 0xFF, 0xFF}, "jmp     $400FFB"},
        {{0x74, 0xFE}, "je      $401000"},
        {{0xEB, 0x10}, "jmp     $401012"},
        {{0x0F, 0x85, 0x00, 0x01, 0x00, 0x00}, "jne     $401106"},
        {{0xE2, 0xFE}, "loop    $401000"},
        {{0xE3, 0x10}, "jecxz   $401012"},
        {{0x67, 0xE3, 0x10}, "jcxz   $401013"},
        {{0x66, 0xE9, 0x00, 0x10}, "jmp     $2004"},
    });
}

// Far pointers print as selector:offset, with the offset width set by 66. 0F 20 to 0F 22 print
// control and debug registers as C or D plus the number from the reg field.
TEST(DisAsmText, FarAddressesAndSystemRegisters) {
    ExpectTexts({
        {{0x9A, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00}, "call    $0008:$12345678"},
        {{0x66, 0xEA, 0x34, 0x12, 0x10, 0x00}, "jmp     $0010:$1234"},
        {{0x0F, 0x20, 0xC0}, "mov     eax, C0"},
        {{0x0F, 0x22, 0xD8}, "mov     C3, eax"},
        {{0x0F, 0x21, 0x3F}, "mov     edi, D7"},
        {{0x8C, 0xD8}, "mov     ax, ds"},
        {{0x8E, 0x5D, 0x00}, "mov     ds, word ptr [ebp+$00]"},
    });
}

// The x87 escapes D8 to DF size their memory forms per row (dword, qword, tbyte, word for integer
// forms); register forms take st(i) from the low three bits of the ModRM byte.
TEST(DisAsmText, FloatingPoint) {
    ExpectTexts({
        {{0xDD, 0x45, 0xF8}, "fld     qword ptr [ebp-$08]"},
        {{0xD9, 0x5D, 0xFC}, "fstp    dword ptr [ebp-$04]"},
        {{0xDB, 0x2D, 0x00, 0x20, 0x40, 0x00}, "fld     tbyte ptr [$402000]"},
        {{0xDF, 0x6C, 0x24, 0x08}, "fild    qword ptr [esp+$08]"},
        {{0xDE, 0x4D, 0x08}, "fimul   word ptr [ebp+$08]"},
        {{0xD9, 0x7C, 0x24, 0x0E}, "fnstcw  word ptr [esp+$0E]"},
        {{0xD9, 0x30}, "fnstenv [eax]"},
        {{0xD9, 0xC9}, "fxch    st(1)"},
        {{0xD8, 0xC1}, "fadd    st(0), st(1)"},
        {{0xDC, 0xE9}, "fsub    st(1), st(0)"},
        {{0xDE, 0xE9}, "fsubp   st(1), st(0)"},
        {{0xDE, 0xF9}, "fdivp   st(1), st(0)"},
        {{0xDF, 0xE0}, "fnstsw  ax"},
        {{0xD9, 0xEE}, "fldz"},
        {{0xDB, 0xE3}, "fninit"},
        {{0xDF, 0xE9}, "fucomip st(0), st(1)"},
        {{0xDA, 0xC9}, "fcmove  st(0), st(1)"},
    });
}

// MMX registers print as MM0 to MM7; 0F 71 to 0F 73 are shift groups that take an 8-bit immediate
// after the ModRM.
TEST(DisAsmText, Mmx) {
    ExpectTexts({
        {{0x0F, 0xFC, 0xC1}, "paddb   MM0, MM1"},
        {{0x0F, 0x6F, 0x00}, "movq    MM0, [eax]"},
        {{0x0F, 0x7E, 0xC8}, "movd    eax, MM1"},
        {{0x0F, 0x71, 0xD0, 0x05}, "psrlw   MM0, $05"},
        {{0x0F, 0x73, 0xF2, 0x20}, "psllq   MM2, $20"},
        {{0x0F, 0x60, 0x4D, 0x08}, "punpcklbw MM1, [ebp+$08]"},
        {{0x0F, 0x77}, "emms"},
    });
}

// Six 66 prefixes plus C7, ModRM, SIB, a 32-bit displacement and a 16-bit immediate make
// 6+1+1+1+4+2 = 15 bytes.
TEST(DisAsmText, LongestInstructionAndBeyond) {
    const faultra::TDisAsm disasm;
    // 15 bytes: the longest the processor accepts.
    Bytes longest = {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xC7, 0x84, 0x88, 0x00, 0x10, 0x00, 0x00, 0x34, 0x12};
    const faultra::DisAsmResult fits = Decode(disasm, longest);
    EXPECT_EQ(fits.Text, "mov     word ptr [eax+ecx*4+$1000], $1234");
    EXPECT_EQ(fits.Size, 15u);

    // Forty prefixes and no opcode: the decoder stops at 15 bytes and shows them as data, reading
    // no further into the run.
    const Bytes prefixes(40, 0x66);
    const faultra::DisAsmResult endless = Decode(disasm, prefixes);
    EXPECT_EQ(endless.Size, 15u);
    EXPECT_EQ(endless.Text.rfind("DB      $66, $66, ", 0), 0u) << endless.Text;
}

// Records what the decoder hands to its callbacks and answers with texts that
// contain every escape character of the templates.
struct Calls {
    // One entry per callback invocation, in call order; each namer case expects exactly one.
    std::vector<std::string> log;
};

// Uppercase hex with no leading zeros and no $, matching log strings such as 401001.
std::string Hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

// Logs the operand-bytes address, the absolute target and the text the decoder proposed, then
// returns a name full of format and escape characters that must come out unchanged.
void NameJump(void* user, std::uint32_t operandAddress, std::uint32_t target, std::string& text) {
    static_cast<Calls*>(user)->log.push_back("jump " + Hex(operandAddress) + " " + Hex(target) + " " + text);
    text = "Unit.@ga#Ev %s%c^5";
}
void NameCall(void* user, std::uint32_t operandAddress, std::uint32_t target, std::string& text) {
    static_cast<Calls*>(user)->log.push_back("call " + Hex(operandAddress) + " " + Hex(target) + " " + text);
    text = "Unit.Routine (Line=12)";
}
void NameAddress(void* user, std::uint32_t operandAddress, std::uint32_t value, std::string& text) {
    static_cast<Calls*>(user)->log.push_back("address " + Hex(operandAddress) + " " + Hex(value) + " " + text);
    text = "TForm1";
}
// Unlike the others, this callback receives the whole decoder state; for A1 at the origin,
// state.Address is the instruction's own address, 401000, not the operand's.
void NameOffset(void* user, const faultra::DisAsmState& state, unsigned size, std::string& text) {
    static_cast<Calls*>(user)->log.push_back("offset " + Hex(state.Address) + " " + std::to_string(size) + " " + text);
    text = "Offset%";
}
// Leaves 8-bit texts untouched and appends a quoted comment only to 4-byte immediates, so push
// -$10 passes through while push $00402000 gains the suffix.
void NameImmediate(void* user, std::uint32_t operandAddress, unsigned size, std::string& text, bool isSigned) {
    static_cast<Calls*>(user)->log.push_back("immediate " + Hex(operandAddress) + " " + std::to_string(size) + " " +
                                             text + (isSigned ? " signed" : " unsigned"));
    if (size == 4) text += "  ; 'Hello #1 @home'";
}

// The decoder is returned by value with UserValue pointing at calls, which must outlive every
// decode made with it.
faultra::TDisAsm NamingDisAsm(Calls& calls) {
    faultra::TDisAsm disasm;
    disasm.JumpNamer = NameJump;
    disasm.CallNamer = NameCall;
    disasm.AddressNamer = NameAddress;
    disasm.OffsetNamer = NameOffset;
    disasm.ImmediateNamer = NameImmediate;
    disasm.UserValue = &calls;
    return disasm;
}

TEST(DisAsmNamers, ReceiveOperandAndValueAndTheirTextIsNeverExpanded) {
    struct NamedCase {
        Bytes bytes;
        const char* text;
        const char* call;
    };
    // For a call at $401000, the operand starts at 401001, right after the one-byte opcode; FF 15
    // and 8B 80 have a ModRM byte first, so their operand address is 401002.
    const std::vector<NamedCase> cases = {
        {{0xE8, 0xFB, 0x0F, 0x00, 0x00}, "call    Unit.Routine (Line=12)", "call 401001 402000 $402000"},
        {{0xEB, 0x10}, "jmp     Unit.@ga#Ev %s%c^5", "jump 401001 401012 $401012"},
        {{0xFF, 0x15, 0x00, 0x20, 0x40, 0x00}, "call    dword ptr [TForm1]", "address 401002 402000 $402000"},
        {{0x8B, 0x80, 0x00, 0x10, 0x00, 0x00}, "mov     eax, [eax+TForm1]", "address 401002 1000 $1000"},
        {{0xA1, 0x00, 0x20, 0x40, 0x00}, "mov     eax, dword ptr [Offset%]", "offset 401000 4 $402000"},
        {{0x68, 0x00, 0x20, 0x40, 0x00}, "push    $00402000  ; 'Hello #1 @home'",
         "immediate 401001 4 $00402000 unsigned"},
        {{0x6A, 0xF0}, "push    -$10", "immediate 401001 1 -$10 signed"},
    };
    for (const NamedCase& c : cases) {
        // A fresh log and decoder for each case, so the one-call check counts only this
        // instruction's callbacks.
        Calls calls;
        const faultra::TDisAsm disasm = NamingDisAsm(calls);
        const faultra::DisAsmResult result = Decode(disasm, c.bytes);
        EXPECT_EQ(result.Text, c.text);
        EXPECT_EQ(result.Size, c.bytes.size()) << c.text;
        // ASSERT ends the case before calls.log[0] can be read from an empty log.
        ASSERT_EQ(calls.log.size(), 1u) << c.text;
        EXPECT_EQ(calls.log[0], c.call);
    }
}

// Returns 300 characters followed by escape characters; the test expects them in the text in full
// and unchanged.
void LongName(void*, std::uint32_t, std::uint32_t, std::string& text) {
    text = std::string(300, 'n') + "#Ev @ga %c";
}

TEST(DisAsmNamers, NamesLongerThanOneShieldStayWhole) {
    faultra::TDisAsm disasm;
    disasm.CallNamer = LongName;
    // E8 with a zero displacement targets the next instruction; only the namer's text matters
    // here.
    const faultra::DisAsmResult result = Decode(disasm, {0xE8, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(result.Text, "call    " + std::string(300, 'n') + "#Ev @ga %c");
    EXPECT_EQ(result.Size, 5u);
}

}  // namespace
