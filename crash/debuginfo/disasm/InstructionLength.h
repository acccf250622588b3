#pragma once
#include <cstddef>
#include <cstdint>

namespace faultra {

// What the hooking layer needs to know of one IA-32 instruction (32-bit code).
struct InstructionShape {
    uint8_t length = 0;
    uint8_t opcode = 0;   // first opcode byte after the prefixes
    bool twoByte = false;  // opcode is 0x0F and `opcode2` follows
    uint8_t opcode2 = 0;
    enum class Branch : uint8_t { None, Relative8, Relative32 } branch = Branch::None;
    uint8_t displacementOffset = 0;  // where a relative branch's displacement starts
};

// Bytes of a ModRM operand from its ModRM byte on (SIB byte and
// displacement included); 0 when they do not all lie in the `available` bytes.
size_t ModRMOperandLength(const uint8_t* modrm, size_t available, bool address16);

// Decodes the instruction at `code`, reading no byte at or beyond
// `code + available`. False for an encoding it does not know or that does not
// fit in the bytes given.
bool DecodeInstructionShape(const uint8_t* code, size_t available, InstructionShape& shape);

}  // namespace faultra
