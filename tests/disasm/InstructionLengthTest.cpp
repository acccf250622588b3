/*
 * Tests the length decoder that hooks run on live code. A table of encodings gives each one the
 * length it must report, or 0 if it must be rejected. Further checks cover the branch kind and
 * displacement offset of relative jumps. An exhaustive run over two-byte openings places every
 * input against an unreadable page and requires any accepted length to lie between one and the
 * number of bytes given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GuardedBuffer.h"
#include "crash/debuginfo/disasm/InstructionLength.h"

namespace {

using faultra::DecodeInstructionShape;
using faultra::InstructionShape;

// Takes ints so the tables can mix hex and small decimals; each value is narrowed to a byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

struct LengthCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int length;  // 0: not decodable
};

TEST(InstructionLength, EncodingsOfEveryOperandKind) {
    // Prefix 9B followed by a non-x87 byte is an instruction of its own, length 1, while 9B DF E0
    // is one three-byte fstsw. Bytes that end after prefixes or inside a ModRM, SIB or immediate
    // must be rejected.
    const LengthCase cases[] = {
        {"push ebp", Bytes({0x55}), 1},
        {"mov ebp,esp", Bytes({0x8B, 0xEC}), 2},
        {"sub esp,imm8", Bytes({0x83, 0xEC, 0x10}), 3},
        {"mov eax,[ebp+8]", Bytes({0x8B, 0x45, 0x08}), 3},
        {"mov eax,[esp+4] (SIB)", Bytes({0x8B, 0x44, 0x24, 0x04}), 4},
        {"mov eax,[disp32]", Bytes({0xA1, 1, 2, 3, 4}), 5},
        {"mov eax,[ebx*4+disp32]", Bytes({0x8B, 0x04, 0x9D, 1, 2, 3, 4}), 7},
        {"mov dword [ebp-4],imm32", Bytes({0xC7, 0x45, 0xFC, 1, 2, 3, 4}), 7},
        {"mov word [ebp-4],imm16", Bytes({0x66, 0xC7, 0x45, 0xFC, 1, 2}), 6},
        {"add eax,imm32", Bytes({0x05, 1, 2, 3, 4}), 5},
        {"add ax,imm16", Bytes({0x66, 0x05, 1, 2}), 4},
        {"test byte [eax],imm8", Bytes({0xF6, 0x00, 0x01}), 3},
        {"not byte [eax]", Bytes({0xF6, 0x10}), 2},
        {"test dword [eax],imm32", Bytes({0xF7, 0x00, 1, 2, 3, 4}), 6},
        {"neg eax", Bytes({0xF7, 0xD8}), 2},
        {"jz rel8", Bytes({0x74, 0x10}), 2},
        {"jecxz rel8", Bytes({0xE3, 0x10}), 2},
        {"call rel32", Bytes({0xE8, 1, 2, 3, 4}), 5},
        {"jnz rel32", Bytes({0x0F, 0x85, 1, 2, 3, 4}), 6},
        {"jmp far ptr16:32", Bytes({0xEA, 1, 2, 3, 4, 5, 6}), 7},
        {"enter imm16,imm8", Bytes({0xC8, 0x10, 0x00, 0x01}), 4},
        {"ret imm16", Bytes({0xC2, 0x08, 0x00}), 3},
        {"lock cmpxchg [ecx],edx", Bytes({0xF0, 0x0F, 0xB1, 0x11}), 4},
        {"rep movsd", Bytes({0xF3, 0xA5}), 2},
        {"fs: mov eax,[0]", Bytes({0x64, 0xA1, 0, 0, 0, 0}), 6},
        {"mov eax,[bx+si] (16-bit address)", Bytes({0x67, 0x8B, 0x00}), 3},
        {"mov eax,[disp16] (16-bit address)", Bytes({0x67, 0x8B, 0x06, 1, 2}), 5},
        {"shld eax,edx,imm8", Bytes({0x0F, 0xA4, 0xD0, 0x04}), 4},
        {"pshufd xmm0,xmm1,imm8", Bytes({0x66, 0x0F, 0x70, 0xC1, 0x1B}), 5},
        {"pshufb xmm0,xmm1 (0F 38)", Bytes({0x66, 0x0F, 0x38, 0x00, 0xC1}), 5},
        {"palignr xmm0,xmm1,imm8 (0F 3A)", Bytes({0x66, 0x0F, 0x3A, 0x0F, 0xC1, 0x04}), 6},
        {"vpxor xmm0,xmm1,xmm2 (VEX 2)", Bytes({0xC5, 0xF1, 0xEF, 0xC2}), 4},
        {"vpshufb ymm0,ymm1,ymm2 (VEX 3)", Bytes({0xC4, 0xE2, 0x75, 0x00, 0xC2}), 5},
        {"les eax,[ecx] (not VEX)", Bytes({0xC4, 0x01}), 2},
        {"vzeroupper", Bytes({0xC5, 0xF8, 0x77}), 3},
        {"mov ebp,cr0 (mode bits ignored)", Bytes({0x0F, 0x20, 0x05}), 3},
        {"mov dr7,eax", Bytes({0x0F, 0x23, 0xF8}), 3},
        {"rep xcrypt-ecb", Bytes({0xF3, 0x0F, 0xA7, 0xC8}), 4},
        {"xstore-rng", Bytes({0x0F, 0xA7, 0xC0}), 3},
        {"extrq xmm0,imm8,imm8", Bytes({0x66, 0x0F, 0x78, 0xC0, 0x08, 0x10}), 6},
        {"insertq xmm0,xmm1,imm8,imm8", Bytes({0xF2, 0x0F, 0x78, 0xC1, 0x08, 0x10}), 6},
        {"vmread eax,ecx (no immediate)", Bytes({0x0F, 0x78, 0xC8}), 3},
        {"fld qword [eax]", Bytes({0xDD, 0x00}), 2},
        {"fstsw ax (wait + fnstsw)", Bytes({0x9B, 0xDF, 0xE0}), 3},
        {"wait alone", Bytes({0x9B, 0x90}), 1},
        {"undefined 0F 04", Bytes({0x0F, 0x04}), 0},
        {"truncated modrm", Bytes({0x8B}), 0},
        {"truncated imm32", Bytes({0xB8, 1, 2}), 0},
        {"truncated SIB", Bytes({0x8B, 0x04}), 0},
        {"prefixes only", Bytes({0x66, 0x66}), 0},
    };
    for (const LengthCase& c : cases) {
        // Names the failing row in every expectation message inside this iteration.
        SCOPED_TRACE(c.what);
        InstructionShape shape;
        const bool decoded = DecodeInstructionShape(c.bytes.data(), c.bytes.size(), shape);
        // Success must match the table exactly; the length is compared only when decoding
        // succeeded.
        EXPECT_EQ(decoded, c.length != 0);
        if (decoded) {
            EXPECT_EQ(shape.length, c.length);
        }
    }
}

TEST(InstructionLength, RelativeBranchesAreMarkedWithTheirDisplacement) {
    InstructionShape shape;
    const auto jz = Bytes({0x74, 0x10});
    ASSERT_TRUE(DecodeInstructionShape(jz.data(), jz.size(), shape));
    EXPECT_EQ(shape.branch, InstructionShape::Branch::Relative8);
    // The displacement offset counts from the first byte: 1 after opcode 74, and 3 for 3E 0F 85
    // because the prefix counts too.
    EXPECT_EQ(shape.displacementOffset, 1);
    const auto jnz = Bytes({0x3E, 0x0F, 0x85, 1, 2, 3, 4});  // with a branch-hint prefix
    ASSERT_TRUE(DecodeInstructionShape(jnz.data(), jnz.size(), shape));
    EXPECT_EQ(shape.branch, InstructionShape::Branch::Relative32);
    EXPECT_EQ(shape.displacementOffset, 3);
    const auto mov = Bytes({0x8B, 0xEC});
    ASSERT_TRUE(DecodeInstructionShape(mov.data(), mov.size(), shape));
    EXPECT_EQ(shape.branch, InstructionShape::Branch::None);
}

// Bytes that end where a page that cannot be read begins: every prefix of an
// instruction whose rest is missing, and every opcode and second byte with
// the ModRM values that pull in a SIB byte or a displacement, cut to one, two
// and three readable bytes. Hooks decode live code with it: no input may make
// it read a byte it was not given.
TEST(InstructionLength, NeverReadsPastTheBytesItIsGiven) {
    testsupport::GuardedBuffer buffer;
    // Each opening stops before a byte it requires: a prefix, an escape, a ModRM that needs a SIB,
    // a ModRM that needs a displacement, a VEX header, a 0F 3A opcode awaiting its ModRM, and a
    // far pointer with 2 of its 6 bytes.
    const std::vector<uint8_t> starts[] = {Bytes({0x66}),       Bytes({0x0F}),       Bytes({0x8B, 0x04}),
                                           Bytes({0xC7, 0x45}), Bytes({0xC4, 0xE2}), Bytes({0x0F, 0x3A, 0x0F}),
                                           Bytes({0xEA, 1, 2})};
    for (const auto& start : starts) {
        InstructionShape shape;
        EXPECT_FALSE(DecodeInstructionShape(buffer.Place(start), start.size(), shape));
    }
    // Third bytes chosen as ModRM or SIB values: SIB forms under mod 0, 1 and 2 (04, 44, 84), a
    // mod-0 disp32 (05), register forms (C0, FF) and zero.
    const uint8_t thirds[] = {0x00, 0x04, 0x05, 0x44, 0x84, 0xC0, 0xFF};
    // 256 × 256 × 7 × 3 cuts make 1,376,256 decodes, each placed fresh at the page end.
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            for (uint8_t third : thirds) {
                const std::vector<uint8_t> bytes = {uint8_t(first), uint8_t(second), third};
                for (size_t readable = 1; readable <= bytes.size(); ++readable) {
                    const std::vector<uint8_t> cut(bytes.begin(),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(readable));
                    InstructionShape shape;
                    if (DecodeInstructionShape(buffer.Place(cut), readable, shape)) {
                        // ASSERT rather than EXPECT, so one faulty encoding stops the loop instead
                        // of reporting over a million failures.
                        ASSERT_GE(shape.length, 1u);
                        ASSERT_LE(shape.length, readable) << first << " " << second << " " << int(third);
                    }
                }
            }
        }
    }
}

}  // namespace
