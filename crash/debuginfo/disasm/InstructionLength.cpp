#include "crash/debuginfo/disasm/InstructionLength.h"

namespace faultra {
namespace {

enum Operands : uint8_t {
    kNone = 0,
    kModRM = 1,       // a ModRM byte (with SIB and displacement)
    kImm8 = 2,
    kImmFull = 4,     // 32 bits, 16 with the operand-size prefix
    kImm16 = 8,
    kRel8 = 16,
    kRel32 = 32,
    kFarPointer = 64,  // 16-bit selector and 32-bit offset (16 with 0x66)
    kMemoryOffset = 128,  // 32-bit address, 16 with 0x67
};
constexpr uint8_t kUnknown = 0xFF;

// One-byte opcode map of IA-32, by operand kinds. Group F6/F7 and ENTER are
// special-cased in the decoder; prefixes and 0x0F never reach the table.
constexpr uint8_t kOneByte[256] = {
    // 0x00
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kNone, kUnknown,
    // 0x10
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kNone, kNone,
    // 0x20
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kUnknown, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kUnknown, kNone,
    // 0x30
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kUnknown, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmFull, kUnknown, kNone,
    // 0x40 inc/dec, 0x50 push/pop
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    // 0x60
    kNone, kNone, kModRM, kModRM, kUnknown, kUnknown, kUnknown, kUnknown,
    kImmFull, kModRM | kImmFull, kImm8, kModRM | kImm8, kNone, kNone, kNone, kNone,
    // 0x70 jcc rel8
    kRel8, kRel8, kRel8, kRel8, kRel8, kRel8, kRel8, kRel8,
    kRel8, kRel8, kRel8, kRel8, kRel8, kRel8, kRel8, kRel8,
    // 0x80
    kModRM | kImm8, kModRM | kImmFull, kModRM | kImm8, kModRM | kImm8, kModRM, kModRM, kModRM, kModRM,
    kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM,
    // 0x90
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kFarPointer, kNone, kNone, kNone, kNone, kNone,
    // 0xA0
    kMemoryOffset, kMemoryOffset, kMemoryOffset, kMemoryOffset, kNone, kNone, kNone, kNone,
    kImm8, kImmFull, kNone, kNone, kNone, kNone, kNone, kNone,
    // 0xB0
    kImm8, kImm8, kImm8, kImm8, kImm8, kImm8, kImm8, kImm8,
    kImmFull, kImmFull, kImmFull, kImmFull, kImmFull, kImmFull, kImmFull, kImmFull,
    // 0xC0
    kModRM | kImm8, kModRM | kImm8, kImm16, kNone, kModRM, kModRM, kModRM | kImm8, kModRM | kImmFull,
    kImm16 | kImm8, kNone, kImm16, kNone, kNone, kImm8, kNone, kNone,
    // 0xD0
    kModRM, kModRM, kModRM, kModRM, kImm8, kImm8, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM,
    // 0xE0
    kRel8, kRel8, kRel8, kRel8, kImm8, kImm8, kImm8, kImm8,
    kRel32, kRel32, kFarPointer, kRel8, kNone, kNone, kNone, kNone,
    // 0xF0
    kUnknown, kNone, kUnknown, kUnknown, kNone, kNone, kModRM, kModRM,
    kNone, kNone, kNone, kNone, kNone, kNone, kModRM, kModRM,
};

// Two-byte opcode map (after 0x0F).
uint8_t TwoByteOperands(uint8_t op) {
    if (op >= 0x80 && op <= 0x8F) return kRel32;
    if (op >= 0xC8 && op <= 0xCF) return kNone;  // bswap
    switch (op) {
        case 0x04: case 0x0A: case 0x0C: case 0x25: case 0x27: case 0x36: case 0x39: case 0x3B:
        case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x7A: case 0x7B:
            return kUnknown;
        case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B: case 0x0E:
        case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x37:
        case 0x77: case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: case 0xAA:
            return kNone;
        case 0x0F:  // 3DNow!: the operation is an immediate byte
        case 0x70: case 0x71: case 0x72: case 0x73: case 0xA4: case 0xAC: case 0xBA:
        case 0xC2: case 0xC4: case 0xC5: case 0xC6:
            return kModRM | kImm8;
        default:
            return kModRM;
    }
}

bool IsPrefix(uint8_t b) {
    switch (b) {
        case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
        case 0x66: case 0x67: case 0xF0: case 0xF2: case 0xF3:
            return true;
        default:
            return false;
    }
}

// VEX-encoded instruction (C4/C5 whose next byte has both top bits set).
bool DecodeVex(const uint8_t* code, size_t available, size_t position, InstructionShape& shape) {
    const bool threeByte = code[position] == 0xC4;
    size_t p = position + (threeByte ? 3 : 2);
    if (p >= available) return false;
    const uint8_t map = threeByte ? (code[position + 1] & 0x1F) : 1;
    const uint8_t op = code[p++];
    // VZEROUPPER/VZEROALL take no operand.
    if (!(map == 1 && op == 0x77)) {
        const size_t modrm = ModRMOperandLength(code + p, available - p, false);
        if (!modrm) return false;
        p += modrm;
    }
    bool imm8 = map == 3;
    if (map == 1) imm8 = TwoByteOperands(op) & kImm8;
    if (map < 1 || map > 3) return false;
    if (imm8) ++p;
    if (p > available) return false;
    shape.opcode = code[position];
    shape.length = static_cast<uint8_t>(p);
    return true;
}

}  // namespace

size_t ModRMOperandLength(const uint8_t* p, size_t available, bool address16) {
    if (available < 1) return 0;
    const uint8_t modrm = p[0];
    const uint8_t mod = modrm >> 6;
    const uint8_t rm = modrm & 7;
    size_t length = 1;
    if (mod == 3) return length;
    if (address16) {
        if (mod == 0 && rm == 6) length += 2;
        else if (mod == 1) length += 1;
        else if (mod == 2) length += 2;
        return length <= available ? length : 0;
    }
    if (rm == 4) {
        if (available < 2) return 0;
        const uint8_t base = p[1] & 7;
        length += 1;
        if (mod == 0 && base == 5) length += 4;
    } else if (mod == 0 && rm == 5) {
        length += 4;
    }
    if (mod == 1) length += 1;
    else if (mod == 2) length += 4;
    return length <= available ? length : 0;
}

bool DecodeInstructionShape(const uint8_t* code, size_t available, InstructionShape& shape) {
    shape = {};
    size_t p = 0;
    bool operand16 = false;
    bool address16 = false;
    uint8_t repeat = 0;  // the last of F2 and F3
    while (p < available && IsPrefix(code[p])) {
        if (code[p] == 0x66) operand16 = true;
        if (code[p] == 0x67) address16 = true;
        if (code[p] == 0xF2 || code[p] == 0xF3) repeat = code[p];
        if (++p > 14) return false;
    }
    // WAIT in front of a floating-point instruction belongs to it (FSTSW is
    // WAIT followed by FNSTSW).
    if (p + 1 < available && code[p] == 0x9B && code[p + 1] >= 0xD8 && code[p + 1] <= 0xDF) ++p;
    if (p >= available) return false;
    const uint8_t op = code[p];
    if ((op == 0xC4 || op == 0xC5) && p + 1 < available && (code[p + 1] & 0xC0) == 0xC0)
        return DecodeVex(code, available, p, shape);
    shape.opcode = op;
    ++p;

    uint8_t operands;
    if (op == 0x0F) {
        if (p >= available) return false;
        shape.twoByte = true;
        shape.opcode2 = code[p++];
        if (shape.opcode2 == 0x38 || shape.opcode2 == 0x3A) {
            if (p >= available) return false;
            ++p;  // the third opcode byte
            operands = shape.opcode2 == 0x3A ? (kModRM | kImm8) : kModRM;
        } else {
            operands = TwoByteOperands(shape.opcode2);
            // extrq and insertq (66 or F2 before 0F 78) take two immediate bytes.
            if (shape.opcode2 == 0x78 && (operand16 || repeat == 0xF2) && repeat != 0xF3) operands |= kImm16;
        }
    } else {
        operands = kOneByte[op];
    }
    if (operands == kUnknown) return false;

    // Moves to and from control and debug registers read a register whatever
    // the ModRM byte's mode says.
    const bool registerOnly = shape.twoByte && shape.opcode2 >= 0x20 && shape.opcode2 <= 0x23;
    if (operands & kModRM) {
        const size_t length = registerOnly ? (p < available ? 1 : 0) : ModRMOperandLength(code + p, available - p, address16);
        if (!length) return false;
        // TEST in groups F6/F7 is the only member with an immediate.
        if ((op == 0xF6 || op == 0xF7) && !shape.twoByte && ((code[p] >> 3) & 7) < 2)
            operands |= op == 0xF6 ? kImm8 : kImmFull;
        p += length;
    }
    if (operands & kImm16) p += 2;
    if (operands & kImm8) p += 1;
    if (operands & kImmFull) p += operand16 ? 2 : 4;
    if (operands & kFarPointer) p += operand16 ? 4 : 6;
    if (operands & kMemoryOffset) p += address16 ? 2 : 4;
    if (operands & kRel8) {
        shape.branch = InstructionShape::Branch::Relative8;
        shape.displacementOffset = static_cast<uint8_t>(p);
        p += 1;
    }
    if (operands & kRel32) {
        shape.displacementOffset = static_cast<uint8_t>(p);
        if (operand16) {
            p += 2;
        } else {
            shape.branch = InstructionShape::Branch::Relative32;
            p += 4;
        }
    }
    if (p > available || p > 15) return false;
    shape.length = static_cast<uint8_t>(p);
    return true;
}

}  // namespace faultra
