/*
 * Checks that the disassembler reads only the bytes it is given. GuardedBuffer.Place sets the
 * bytes so that a guard page faults on any read past the count passed to Disassemble. The tests
 * check the text and size returned for cut, empty and complete input.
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

TEST(DisAsmBounds, EveryCutOfALongInstructionIsDataOfTheBytesThere) {
    const Bytes whole = {0x66, 0x2E, 0xC7, 0x84, 0x88, 0x00, 0x10, 0x00, 0x00, 0x34, 0x12};
    GuardedBuffer buffer;
    const faultra::TDisAsm disasm;
    // Every prefix shorter than the whole instruction must come out as data: "DB" followed by each
    // cut byte in hex, with Size equal to the cut. A cut of 2 gives "DB      $66, $2E  //".
    for (std::size_t length = 1; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const faultra::DisAsmResult result = disasm.Disassemble(buffer.Place(cut), cut.size(), 0x401000);
        std::string expected = "DB      $66";
        for (std::size_t i = 1; i < length; ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, ", $%02X", cut[i]);
            expected += byte;
        }
        EXPECT_EQ(result.Text, expected + "  //") << "length " << length;
        EXPECT_EQ(result.Size, length);
    }
    // Only the full eleven bytes form the instruction, and decoding consumes all of them.
    const faultra::DisAsmResult full = disasm.Disassemble(buffer.Place(whole), whole.size(), 0x401000);
    EXPECT_EQ(full.Text, "mov     word ptr cs:[eax+ecx*4+$1000], $1234");
    EXPECT_EQ(full.Size, whole.size());
}

TEST(DisAsmBounds, NothingReadableGivesNothing) {
    GuardedBuffer buffer;
    // Zero readable bytes give empty text and a size of 0, the one case here where Size may be
    // below 1.
    const faultra::DisAsmResult result = faultra::TDisAsm().Disassemble(buffer.Place({}), 0, 0x401000);
    EXPECT_EQ(result.Text, "");
    EXPECT_EQ(result.Size, 0u);
}

// Every opcode, every second byte and the ModRM values that pull in a SIB
// byte or a displacement, each cut to one, two and three readable bytes: the
// guard page faults on any read beyond them.
TEST(DisAsmBounds, NoEncodingReadsPastTheReadableBytes) {
    GuardedBuffer buffer;
    const faultra::TDisAsm disasm;
    // Drawing the third byte from this short list keeps the loop to all 256 by 256 first two
    // bytes, each cut to one, two and three readable bytes.
    const std::uint8_t thirds[] = {0x00, 0x04, 0x05, 0x44, 0x84, 0xC0, 0xFF};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            for (std::uint8_t third : thirds) {
                const Bytes bytes = {std::uint8_t(first), std::uint8_t(second), third};
                for (std::size_t readable = 1; readable <= bytes.size(); ++readable) {
                    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(readable));
                    const faultra::DisAsmResult result = disasm.Disassemble(buffer.Place(cut), readable, 0);
                    // Every non-empty input must consume between one byte and the readable count
                    // and produce some text, so a caller stepping through memory always advances
                    // without overreading.
                    ASSERT_GE(result.Size, 1u);
                    ASSERT_LE(result.Size, readable) << first << " " << second << " " << int(third);
                    ASSERT_FALSE(result.Text.empty());
                }
            }
        }
    }
}

}  // namespace
