#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "crash/debuginfo/disasm/DisAsm.h"

// objdump's Intel-syntax listing (-d or -D with --insn-width=15, so that each
// instruction holds one line) and the naming differences between it and us.
struct ListedInstruction {
    std::uint32_t address = 0;
    unsigned size = 0;
    std::string text;
};

struct Listing {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> code;  // every listed byte, in order
    std::vector<ListedInstruction> instructions;
};

Listing ReadListing(std::istream& in);

// Repeat and lock prefixes, then the mnemonic, in one spelling for both sides.
std::string ObjdumpMnemonic(const std::string& text);
std::string OurMnemonic(const std::string& text);

// Our text for bytes we do not name as an instruction.
bool IsDataLine(const std::string& text);
// objdump's text of an instruction on SSE (or later) registers.
bool LaterInstruction(const std::string& listedText);

// Why our decoding of the listed instruction (at `code`, with `readable`
// bytes there) disagrees with objdump's, or "" when both agree up to the
// systematic differences we accept. Sizes must always agree; names where we
// name the instruction, and a data line is wrong where objdump names an
// instruction of the set our tables cover. Without `compareNames` only sizes count.
std::string Disagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                         const ListedInstruction& listed, bool compareNames = true);
