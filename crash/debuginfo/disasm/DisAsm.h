#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace faultra {

// What the decoder knows of the instruction being read; handed to the offset namer.
struct DisAsmState {
    std::uint32_t Address = 0;
    unsigned BytesRead = 0;
    unsigned OperandSize = 4;
    unsigned AddressSize = 4;
    int ModRM = -1;  // -1 until read
    int Sib = -1;
    std::string SegmentOverride;
    bool HasSegmentOverride = false;
    unsigned MemorySize = 0;
    bool ShowPointerSize = true;
};

// Name callbacks may replace the operand text; whatever they write is shown as is.
using TDisAsmTargetNamer = void (*)(void* user, std::uint32_t operandAddress, std::uint32_t target,
                                    std::string& text);
using TDisAsmOffsetNamer = void (*)(void* user, const DisAsmState& state, unsigned size, std::string& text);
using TDisAsmImmediateNamer = void (*)(void* user, std::uint32_t operandAddress, unsigned size,
                                       std::string& text, bool isSigned);

struct DisAsmResult {
    std::string Text;
    unsigned Size = 0;
};

// Intel-syntax text of one 32-bit x86 instruction.
struct TDisAsm {
    TDisAsmTargetNamer JumpNamer = nullptr;
    TDisAsmTargetNamer CallNamer = nullptr;
    TDisAsmTargetNamer AddressNamer = nullptr;
    TDisAsmOffsetNamer OffsetNamer = nullptr;
    TDisAsmImmediateNamer ImmediateNamer = nullptr;
    void* UserValue = nullptr;

    // Reads at most `readable` bytes from `code`, which sits at `address` in the
    // program. An instruction cut short by that limit (or longer than the
    // processor's 15 bytes) comes out as a "DB" line of the bytes read. With
    // nothing readable the result is empty with size 0.
    DisAsmResult Disassemble(const std::uint8_t* code, std::size_t readable, std::uint32_t address) const;
};

}  // namespace faultra
